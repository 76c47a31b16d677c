// The assembler's entry points and the run of its passes; the passes live in the
// Assembly*.cpp files (see Assembly.h).
#include "Assembly.h"

#include "RegularFile.h"

#include <algorithm>
#include <climits>

namespace kv9asm {
namespace detail {

// Negative values come out in decimal. digits is a minimum: 0x1F with 5 digits gives 0x0001F, and
// a longer number is not cut.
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
    // The search starts at 1 to skip the leading '@': "@loop@12" is shown as "@loop", while
    // "@loop" stays whole.
    if (name.startsWith(QLatin1Char('@'))) {
        const int cut = name.indexOf(QLatin1Char('@'), 1);
        if (cut > 0)
            return name.left(cut);
    }
    return name;
}

// True for "@loop", false for "loop" and for "@loop@12", whose second '@' shows that it belongs to
// an expansion.
bool IsLocalOutsideMacro(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) && name.indexOf(QLatin1Char('@'), 1) < 0;
}

Assembly::Assembly(const AssemblyOptions& options) : options_(options)
{
    // The function holds this pointer, so a copied or moved Assembly would still resolve names in
    // the original object.
    resolve_ = [this](const QString& name, qint64* value, QString* message) {
        return Resolve(name, value, message);
    };
}

namespace {

// Sorting by line puts errors from different passes into source order; the stable sort keeps
// errors of one line as they were reported.
void KeepFirst(std::vector<Diagnostic>& errors, size_t count)
{
    std::stable_sort(errors.begin(), errors.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    if (errors.size() > count)
        errors.resize(count);
}

} // namespace

AssemblyResult Assembly::Run(const QByteArray& text, const QString& fileName)
{
    mainFile_ = fileName;
    ReadText(text, fileName, 0);
    // If reading stops the run, the passes are skipped, but the result is still filled in with the
    // errors found so far.
    if (!stopped_) {
        PassOne();
        ResolveConstants();
        PassTwo();
        CheckAssertions();
        CheckReserves();
        FinishImage();
    }

    AssemblyResult result;
    KeepFirst(errors_, kMaxErrors);
    // INT_MAX marks an error of the whole image. It is no index into lines_, so such a message
    // must not go through ErrorText.
    for (const Diagnostic& e : errors_)
        result.errors << (e.line == INT_MAX ? e.message : ErrorText(e.line, e.message));
    // errorCount_ also counts errors dropped from the list: 130 errors with 100 kept leave 30
    // unlisted.
    result.unlisted = errorCount_ - qint64(errors_.size());
    result.ok = errorCount_ == 0;
    for (const Symbol& s : symbols_)
        if (s.known && !s.failed && !s.name.startsWith(QLatin1Char('@')))
            result.symbols.insert(s.name, s.value);
    result.listing = Listing();
    for (const DataSection& d : sections_)
        result.sections.push_back({d.name, d.bank, d.banks, d.first, d.last, d.next});
    // The image is handed over only without errors, and moved out, so an Assembly serves for one
    // run.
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
    ++errorCount_;
    errors_.push_back({li, message});
    // Trimming at twice the limit bounds the memory and avoids a sort per error. The dropped
    // errors have at least kMaxErrors others sorting before them, so the final list is unaffected.
    if (errors_.size() >= 2 * size_t(kMaxErrors))
        KeepFirst(errors_, kMaxErrors);
}

QString Assembly::ErrorText(int li, const QString& message) const
{
    QString text = Where(li) + QStringLiteral(": error: ") + message;
    const CallSite* call = lines_[li].call.get();
    if (call) {
        text += QStringLiteral(" (");
        // Goes from the innermost expansion outwards; an empty macro name marks a .rept
        // repetition.
        for (; call; call = call->outer.get()) {
            if (call->macro.isEmpty())
                text += QStringLiteral("in repetition %1 of .rept at %2")
                            .arg(call->repetition)
                            .arg(Where(call->line));
            else
                text +=
                    QStringLiteral("in macro %1 called at %2").arg(call->macro, Where(call->line));
            if (call->outer)
                text += QStringLiteral(", ");
        }
        text += QLatin1Char(')');
    }
    return text;
}

// INT_MAX as the line sorts these errors behind those with a source line, so they are the first to
// be cut.
void Assembly::ImageError(const QString& message)
{
    ++errorCount_;
    errors_.push_back({INT_MAX, mainFile_ + QStringLiteral(": error: ") + message});
}

} // namespace detail

AssemblyResult AssembleUtf8(const QByteArray& source, const QString& fileName,
                            const AssemblyOptions& options)
{
    return detail::Assembly(options).Run(source, fileName);
}

AssemblyResult AssembleSource(const QString& text, const QString& fileName,
                              const AssemblyOptions& options)
{
    return AssembleUtf8(text.toUtf8(), fileName, options);
}

AssemblyResult AssembleFile(const QString& path, const AssemblyOptions& options)
{
    const RegularFileRead read = ReadRegularFile(path, kMaxSourceBytes);
    QString problem = read.problem;
    // A read may succeed and still report a size above the limit, which is refused here; the shift
    // by 20 turns bytes into MiB.
    if (read.ok && read.size > kMaxSourceBytes)
        problem = QStringLiteral("it is larger than %1 MiB").arg(kMaxSourceBytes >> 20);
    if (!problem.isEmpty()) {
        AssemblyResult result;
        result.errors << path + QStringLiteral(": error: cannot read: ") + problem;
        return result;
    }
    return AssembleUtf8(read.data, path, options);
}

} // namespace kv9asm
