#include "KeyLegends.h"

#include "KeyFunctions.h"
#include "KeyTable.h"

namespace keylegend {

// The key as printed and what the firmware does with it, then a line for
// each of SHIFT and ALPHA where the key has a function there.
QString Functions(int code)
{
    if (code < keys::kFirstKey || code > keys::kLastKey)
        return QString();
    QString text = QString::fromUtf8(keyfn::Tip(code, keyfn::Layer::Plain));
    if (const char* shift = keyfn::Tip(code, keyfn::Layer::Shift); *shift)
        text += QStringLiteral("\nSHIFT: ") + QString::fromUtf8(shift);
    if (const char* alpha = keyfn::Tip(code, keyfn::Layer::Alpha); *alpha)
        text += QStringLiteral("\nALPHA: ") + QString::fromUtf8(alpha);
    return text;
}

} // namespace keylegend
