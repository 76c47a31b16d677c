#include "KeyText.h"

#include "KeyTable.h"

namespace keytext {

namespace {

int CodeOf(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c == QLatin1Char('0') ? keys::kDigit0 : keys::kDigit1 + (c.unicode() - '1');
    switch (c.unicode()) {
    case '.': return keys::kDot;
    case '+': return keys::kAdd;
    case '-': return keys::kSub;
    case '*': return keys::kMul;
    case '/': return keys::kDiv;
    case '^': return keys::kPowXY;
    case '(': return keys::kLPar;
    case ')': return keys::kRPar;
    case 'e':
    case 'E': return keys::kX10;
    case '=': return keys::kEqu;
    default: return keys::kNull;
    }
}

} // namespace

Keys Parse(const QString& text)
{
    Keys result;
    result.codes.reserve(text.size());
    bool afterExponent = false;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c.isSpace())
            continue;
        const int code = CodeOf(c);
        if (code == keys::kNull) {
            result.codes.clear();
            result.failedAt = k;
            return result;
        }
        if (afterExponent && code == keys::kSub)
            result.codes.append(keys::kNeg);
        else if (!(afterExponent && code == keys::kAdd))
            result.codes.append(code);
        afterExponent = code == keys::kX10;
    }
    return result;
}

} // namespace keytext
