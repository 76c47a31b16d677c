// The assembler's entry points and the run of its passes; the passes live in the
// Assembly*.cpp files (see Assembly.h).
#include "Assembly.h"

#include <QFile>

#include <algorithm>
#include <climits>

namespace kv9asm {
namespace detail {

QString Hex(qint64 value, int digits)
{
    if (value < 0)
        return QString::number(value);
    return QStringLiteral("0x") +
           QString::number(quint64(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString Address(qint64 value)
{
    return Hex(value, 5);
}

// A symbol name as the programmer wrote it: macro-local labels carry the number of their
// expansion after a second '@', which messages leave out.
QString Shown(const QString& name)
{
    if (name.startsWith(QLatin1Char('@'))) {
        const int cut = name.indexOf(QLatin1Char('@'), 1);
        if (cut > 0)
            return name.left(cut);
    }
    return name;
}

bool IsLocalOutsideMacro(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) && name.indexOf(QLatin1Char('@'), 1) < 0;
}

Assembly::Assembly(const AssemblyOptions& options) : options_(options)
{
    resolve_ = [this](const QString& name, qint64* value, QString* message) {
        return Resolve(name, value, message);
    };
}

AssemblyResult Assembly::Run(const QString& text, const QString& fileName)
{
    mainFile_ = fileName;
    ReadText(text, fileName, 0);
    PassOne();
    ResolveConstants();
    PassTwo();
    CheckReserves();
    FinishImage();

    AssemblyResult result;
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : errors_)
        result.errors << e.second;
    result.ok = errors_.empty();
    for (const Symbol& s : symbols_)
        if (s.known && !s.failed && !s.name.startsWith(QLatin1Char('@')))
            result.symbols.insert(s.name, s.value);
    result.listing = Listing();
    if (result.ok)
        result.words = std::move(image_);
    return result;
}

QString Assembly::Where(int li) const
{
    const Line& l = lines_[li];
    return QStringLiteral("%1:%2").arg(l.file).arg(l.number);
}

void Assembly::Error(int li, const QString& message)
{
    const Line& l = lines_[li];
    QString text = Where(li) + QStringLiteral(": error: ") + message;
    if (!l.context.isEmpty())
        text += QStringLiteral(" (") + l.context + QLatin1Char(')');
    errors_.emplace_back(li, text);
}

void Assembly::ImageError(const QString& message)
{
    errors_.emplace_back(INT_MAX, mainFile_ + QStringLiteral(": error: ") + message);
}

} // namespace detail

AssemblyResult AssembleSource(const QString& text, const QString& fileName,
                              const AssemblyOptions& options)
{
    return detail::Assembly(options).Run(text, fileName);
}

AssemblyResult AssembleFile(const QString& path, const AssemblyOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AssemblyResult result;
        result.errors << path + QStringLiteral(": error: cannot read: ") + file.errorString();
        return result;
    }
    return AssembleSource(QString::fromUtf8(file.readAll()), path, options);
}

} // namespace kv9asm
