#include "Assembler.h"

#include "Expression.h"
#include "Krt2480Isa.h"
#include "Predefined.h"
#include "Syntax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <utility>

namespace kv9asm {

using krt2480::Form;
using krt2480::InsnInfo;
using krt2480::Op;

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxMacroDepth = 32;
constexpr int kMaxExpansions = 100000; // bounds the blow-up of macros that call others twice
constexpr qint64 kImageBytes = kImageWords * 2;

QString Hex(qint64 value, int digits = 2)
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

// ---------------------------------------------------------------------------------------------
// Operand patterns of the instruction table.

enum class Slot { Acc, Imm, Plus, Minus, R, B, T, Target, Keyword };

struct Pattern
{
    Slot slot;
    QString keyword; // for Slot::Keyword
};

struct FormEntry
{
    Op op;
    QVector<Pattern> patterns;
    QString text; // "MOV A,#k", for messages
};

QVector<Pattern> ParsePatterns(const char* operands)
{
    QVector<Pattern> patterns;
    const QString text = QString::fromLatin1(operands);
    if (text.isEmpty())
        return patterns;
    for (const QString& p : text.split(QLatin1Char(','))) {
        Slot slot = Slot::Keyword;
        if (p == QLatin1String("A"))
            slot = Slot::Acc;
        else if (p == QLatin1String("#k"))
            slot = Slot::Imm;
        else if (p == QLatin1String("+"))
            slot = Slot::Plus;
        else if (p == QLatin1String("-"))
            slot = Slot::Minus;
        else if (p == QLatin1String("r"))
            slot = Slot::R;
        else if (p == QLatin1String("b"))
            slot = Slot::B;
        else if (p == QLatin1String("t"))
            slot = Slot::T;
        else if (p == QLatin1String("target"))
            slot = Slot::Target;
        patterns.push_back({slot, slot == Slot::Keyword ? p : QString()});
    }
    return patterns;
}

// Every form of every mnemonic, from the one instruction table.
struct FormTable
{
    QVector<FormEntry> byOp;                 // indexed by Op
    QHash<QString, QVector<int>> byMnemonic; // upper-case mnemonic -> Ops

    FormTable()
    {
        byOp.resize(int(Op::Count));
        for (int i = 1; i < int(Op::Count); ++i) {
            const InsnInfo& info = krt2480::Info(Op(i));
            FormEntry& entry = byOp[i];
            entry.op = Op(i);
            entry.patterns = ParsePatterns(info.operands);
            entry.text = QString::fromLatin1(info.mnemonic);
            if (*info.operands)
                entry.text += QLatin1Char(' ') + QString::fromLatin1(info.operands);
            byMnemonic[QString::fromLatin1(info.mnemonic)].push_back(i);
        }
        // The explicit MOV encodings for two addresses below 0x20.
        byMnemonic[QStringLiteral("MOV.TR")].push_back(int(Op::MOV_T_R));
        byMnemonic[QStringLiteral("MOV.RT")].push_back(int(Op::MOV_R_T));
    }
};

const FormTable& Forms()
{
    static const FormTable table;
    return table;
}

bool IsValueText(const QString& operand)
{
    return !operand.isEmpty() && !IsAccumulatorKeyword(operand) &&
           !operand.startsWith(QLatin1Char('#')) && operand != QLatin1String("+") &&
           operand != QLatin1String("-");
}

bool Matches(const Pattern& pattern, const QString& operand)
{
    switch (pattern.slot) {
    case Slot::Acc: return IsAccumulatorKeyword(operand);
    case Slot::Imm: return operand.startsWith(QLatin1Char('#'));
    case Slot::Plus: return operand == QLatin1String("+");
    case Slot::Minus: return operand == QLatin1String("-");
    case Slot::Keyword: return operand.compare(pattern.keyword, Qt::CaseInsensitive) == 0;
    default: return IsValueText(operand);
    }
}

// ---------------------------------------------------------------------------------------------
// The head of a statement: labels, then a directive, mnemonic, macro name or assigned symbol.

struct Head
{
    QStringList labels;
    QString word; // ".org" (lower case) for a directive, otherwise as written
    QString rest; // operand text, trimmed
    bool assign = false;
    QString error;
};

Head ParseHead(const QString& raw)
{
    Head head;
    const QString text = StripComment(raw);
    int pos = 0;
    auto skipSpaces = [&] {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
    };
    for (;;) {
        skipSpaces();
        const int end = IdentEnd(text, pos);
        if (end > pos && end < text.size() && text[end] == QLatin1Char(':')) {
            head.labels << text.mid(pos, end - pos);
            pos = end + 1;
            continue;
        }
        break;
    }
    skipSpaces();
    if (pos >= text.size())
        return head;
    if (text[pos] == QLatin1Char('.')) {
        const int end = IdentEnd(text, pos + 1);
        if (end == pos + 1) {
            head.error = QStringLiteral("expected a directive name after '.'");
            return head;
        }
        head.word = text.mid(pos, end - pos).toLower();
        pos = end;
    } else {
        const int end = IdentEnd(text, pos);
        if (end == pos) {
            head.error =
                QStringLiteral("unexpected '%1' at the start of a statement").arg(text[pos]);
            return head;
        }
        head.word = text.mid(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == QLatin1Char('.')) { // MOV.TR, MOV.RT
            const int suffixEnd = IdentEnd(text, pos + 1);
            if (suffixEnd > pos + 1) {
                head.word += text.mid(pos, suffixEnd - pos);
                pos = suffixEnd;
            }
        }
        const int afterWord = pos;
        skipSpaces();
        if (pos < text.size() && text[pos] == QLatin1Char('=')) {
            head.assign = true;
            head.rest = text.mid(pos + 1).trimmed();
            return head;
        }
        pos = afterWord;
    }
    if (pos < text.size() && !IsSpace(text[pos])) {
        head.error = QStringLiteral("unexpected '%1' after '%2'").arg(text[pos]).arg(head.word);
        return head;
    }
    head.rest = text.mid(pos).trimmed();
    return head;
}

// ---------------------------------------------------------------------------------------------

struct Line
{
    QString file;
    int number = 0;
    QString text;  // what the passes assemble
    QString shown; // what the listing prints
    int macroDepth = 0;
    QString context; // "in macro X called at f:l" for expanded lines
    int stmt = -1;   // statement that this line placed
    qint64 address = -1;
    Head head; // the reader's parse of `text`, handed on to pass one
    bool parsed = false;
};

enum class Kind { Instruction, Dw, Db, Ascii, Asciz, Fill, Reserve };

struct Statement
{
    Kind kind;
    int line;
    qint64 address;
    qint64 size;
    QString mnemonic; // as written, for instructions
    QStringList operands;
    QVector<int> candidates;     // Ops whose operand shapes fit
    std::vector<uint16_t> words; // encoded (for .fill: the one fill word)
};

struct Symbol
{
    QString name;
    qint64 value = 0;
    bool known = false;
    bool failed = false; // its definition had an error, already reported
    int line = -1;
    QString expr; // constants: the defining expression
    qint64 here = 0;
};

struct Macro
{
    QString name;
    QStringList params;
    std::vector<Line> body;
    int line = -1; // index of the .macro line
    int includeDepth = 0;
};

struct Reserve
{
    qint64 start;
    qint64 count;
    int line;
};

class Assembly
{
public:
    explicit Assembly(const AssemblyOptions& options) : options_(options)
    {
        resolve_ = [this](const QString& name, qint64* value, QString* message) {
            return Resolve(name, value, message);
        };
    }

    AssemblyResult Run(const QString& text, const QString& fileName)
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

private:
    // --- diagnostics ---------------------------------------------------------------------

    QString Where(int li) const
    {
        const Line& l = lines_[li];
        return QStringLiteral("%1:%2").arg(l.file).arg(l.number);
    }

    void Error(int li, const QString& message)
    {
        const Line& l = lines_[li];
        QString text = Where(li) + QStringLiteral(": error: ") + message;
        if (!l.context.isEmpty())
            text += QStringLiteral(" (") + l.context + QLatin1Char(')');
        errors_.emplace_back(li, text);
    }

    void ImageError(const QString& message)
    {
        errors_.emplace_back(INT_MAX, mainFile_ + QStringLiteral(": error: ") + message);
    }

    // --- reading: includes and macros ------------------------------------------------------

    void ReadText(const QString& text, const QString& file, int includeDepth)
    {
        QStringList rawLines = text.split(QLatin1Char('\n'));
        if (!rawLines.isEmpty() && rawLines[0].startsWith(QChar(0xFEFF)))
            rawLines[0].remove(0, 1);
        if (text.endsWith(QLatin1Char('\n')))
            rawLines.removeLast();
        for (int i = 0; i < rawLines.size(); ++i) {
            Line line;
            line.file = file;
            line.number = i + 1;
            line.text = rawLines[i];
            if (line.text.endsWith(QLatin1Char('\r')))
                line.text.chop(1);
            line.shown = line.text;
            Feed(std::move(line), includeDepth);
        }
        if (defining_ && macro_.includeDepth == includeDepth) {
            Error(macro_.line, QStringLiteral(".macro %1 has no .endm").arg(macro_.name));
            defining_ = false;
        }
    }

    // Keeps a line that the reader has dealt with for the listing; its labels stay defined.
    int Keep(Line line, const QStringList& labels)
    {
        line.text =
            labels.isEmpty() ? QString() : labels.join(QStringLiteral(": ")) + QLatin1Char(':');
        lines_.push_back(std::move(line));
        return int(lines_.size()) - 1;
    }

    void Feed(Line line, int includeDepth)
    {
        if (defining_) {
            const Head head = ParseHead(line.text);
            if (head.error.isEmpty() && head.word == QLatin1String(".endm")) {
                const int li = Keep(std::move(line), {});
                if (!head.labels.isEmpty())
                    Error(li, QStringLiteral("a label cannot stand on an .endm line"));
                if (!macro_.name.startsWith(QLatin1Char('@'))) { // '@': a faulty definition
                    const QString key = macro_.name.toUpper();
                    macros_.insert(key, std::make_shared<const Macro>(std::move(macro_)));
                }
                macro_ = Macro();
                defining_ = false;
                return;
            }
            if (head.error.isEmpty() && head.word == QLatin1String(".macro")) {
                const int li = Keep(std::move(line), {});
                Error(li, QStringLiteral("a macro cannot be defined inside .macro %1 (is an .endm "
                                         "missing?)")
                              .arg(macro_.name));
                return;
            }
            macro_.body.push_back(line);
            Keep(std::move(line), {});
            return;
        }

        Head head = ParseHead(line.text);
        if (!head.error.isEmpty() || head.assign || head.word.isEmpty()) {
            Pass(std::move(line), std::move(head)); // the first pass reports what is wrong
            return;
        }
        if (head.word == QLatin1String(".macro")) {
            StartMacro(std::move(line), head, includeDepth);
            return;
        }
        if (head.word == QLatin1String(".endm")) {
            const int li = Keep(std::move(line), head.labels);
            Error(li, QStringLiteral(".endm without .macro"));
            return;
        }
        if (head.word == QLatin1String(".include")) {
            Include(std::move(line), head, includeDepth);
            return;
        }
        if (!head.word.startsWith(QLatin1Char('.'))) {
            const auto it = macros_.constFind(head.word.toUpper());
            if (it != macros_.constEnd()) {
                // Held apart from the table: the expansion may define further macros.
                const std::shared_ptr<const Macro> macro = *it;
                Expand(*macro, std::move(line), head, includeDepth);
                return;
            }
        }
        Pass(std::move(line), std::move(head));
    }

    // Hands a statement line on to the passes.
    void Pass(Line line, Head head)
    {
        line.head = std::move(head);
        line.parsed = true;
        lines_.push_back(std::move(line));
    }

    void StartMacro(Line line, const Head& head, int includeDepth)
    {
        const int li = Keep(std::move(line), {});
        if (!head.labels.isEmpty())
            Error(li, QStringLiteral("a label cannot stand on a .macro line"));
        QString rest = head.rest;
        const int nameEnd = IdentEnd(rest, 0);
        const QString name = rest.left(nameEnd);
        Macro macro;
        macro.name = name;
        macro.line = li;
        macro.includeDepth = includeDepth;
        bool ok = true;
        if (name.isEmpty() || name.startsWith(QLatin1Char('@'))) {
            Error(li, QStringLiteral(".macro needs a name"));
            ok = false;
        } else if (Forms().byMnemonic.contains(name.toUpper()) || IsAccumulatorKeyword(name)) {
            Error(li, QStringLiteral("'%1' is an instruction and cannot name a macro").arg(name));
            ok = false;
        } else if (macros_.contains(name.toUpper())) {
            Error(li, QStringLiteral("macro %1 is already defined at %2")
                          .arg(name)
                          .arg(Where(macros_.value(name.toUpper())->line)));
            ok = false;
        }
        // Parameters, separated by commas or spaces.
        QString params = rest.mid(nameEnd);
        params.replace(QLatin1Char(','), QLatin1Char(' '));
        for (const QString& p : params.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString param = p.trimmed();
            if (param.isEmpty())
                continue;
            if (IdentEnd(param, 0) != param.size() || param.startsWith(QLatin1Char('@'))) {
                Error(li, QStringLiteral("macro parameter '%1' is not a name").arg(param));
                ok = false;
            } else if (IsAccumulatorKeyword(param)) {
                Error(li, QStringLiteral("A is the accumulator keyword and cannot name a macro "
                                         "parameter"));
                ok = false;
            } else if (macro.params.contains(param, Qt::CaseInsensitive)) {
                Error(li, QStringLiteral("macro parameter '%1' appears twice").arg(param));
                ok = false;
            } else {
                macro.params << param;
            }
        }
        if (!ok)
            macro.name = QStringLiteral("@bad%1").arg(li); // keep reading its body, never call it
        macro_ = std::move(macro);
        defining_ = true;
    }

    void Include(Line line, const Head& head, int includeDepth)
    {
        const QString from = line.file;
        const int li = Keep(std::move(line), head.labels);
        const QString& arg = head.rest;
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('"')) ||
            !arg.endsWith(QLatin1Char('"'))) {
            Error(li, QStringLiteral(".include needs a file name in double quotes"));
            return;
        }
        const QString name = arg.mid(1, arg.size() - 2);
        if (includeDepth >= kMaxIncludeDepth) {
            Error(li, QStringLiteral(".include \"%1\" nests deeper than %2 files (does a file "
                                     "include itself?)")
                          .arg(name)
                          .arg(kMaxIncludeDepth));
            return;
        }
        const QString path = QFileInfo(name).isAbsolute()
                                 ? name
                                 : QDir::cleanPath(QFileInfo(from).dir().filePath(name));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Error(li, QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
            return;
        }
        ReadText(QString::fromUtf8(file.readAll()), path, includeDepth + 1);
    }

    // Body text of one expansion: parameters replaced by the arguments, local labels (@name)
    // made unique to the expansion. Expansion 0 leaves the local labels as written, for the
    // listing.
    static QString Substitute(const QString& text, const Macro& macro, const QStringList& args,
                              int expansion)
    {
        QString out;
        out.reserve(text.size() + 16);
        int pos = 0;
        while (pos < text.size()) {
            const QChar c = text[pos];
            if (c == QLatin1Char(';')) {
                out += text.midRef(pos);
                break;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const int end = QuotedEnd(text, pos);
                out += text.midRef(pos, end - pos);
                pos = end;
                continue;
            }
            if (c.isDigit()) { // a number: 0x1F must not be read as a name
                int end = pos;
                while (end < text.size() && IsIdentChar(text[end]))
                    ++end;
                out += text.midRef(pos, end - pos);
                pos = end;
                continue;
            }
            if (IsIdentStart(c)) {
                const int end = IdentEnd(text, pos);
                const QString name = text.mid(pos, end - pos);
                pos = end;
                if (name.startsWith(QLatin1Char('@'))) {
                    out += name;
                    if (expansion)
                        out += QLatin1Char('@') + QString::number(expansion);
                    continue;
                }
                int p = int(macro.params.size()) - 1;
                while (p >= 0 && macro.params[p].compare(name, Qt::CaseInsensitive) != 0)
                    --p;
                out += p >= 0 ? args[p] : name;
                continue;
            }
            out += c;
            ++pos;
        }
        return out;
    }

    void Expand(const Macro& macro, Line line, const Head& head, int includeDepth)
    {
        const QString callContext = line.context;
        const int depth = line.macroDepth;
        const int li = Keep(std::move(line), head.labels);
        const QString key = macro.name.toUpper();
        if (std::find(active_.begin(), active_.end(), key) != active_.end()) {
            Error(li, QStringLiteral("macro %1 calls itself").arg(macro.name));
            return;
        }
        if (depth >= kMaxMacroDepth) {
            Error(li, QStringLiteral("macro %1 nests deeper than %2 expansions")
                          .arg(macro.name)
                          .arg(kMaxMacroDepth));
            return;
        }
        if (expansions_ >= kMaxExpansions) {
            if (expansions_++ == kMaxExpansions)
                Error(li, QStringLiteral("more than %1 macro expansions; stopping here")
                              .arg(kMaxExpansions));
            return;
        }
        const QStringList args = SplitOperands(head.rest);
        if (args.size() != macro.params.size()) {
            Error(li, QStringLiteral("macro %1 takes %2 argument(s), got %3")
                          .arg(macro.name)
                          .arg(macro.params.size())
                          .arg(args.size()));
            return;
        }
        const int expansion = ++expansions_;
        QString context = QStringLiteral("in macro %1 called at %2").arg(macro.name, Where(li));
        if (!callContext.isEmpty())
            context += QStringLiteral(", ") + callContext;
        active_.push_back(key);
        for (const Line& body : macro.body) {
            Line e = body;
            e.text = Substitute(body.text, macro, args, expansion);
            e.shown = Substitute(body.text, macro, args, 0);
            e.macroDepth = depth + 1;
            e.context = context;
            Feed(std::move(e), includeDepth);
        }
        active_.pop_back();
    }

    // --- symbols -------------------------------------------------------------------------

    Lookup Resolve(const QString& name, qint64* value, QString* message) const
    {
        if (IsAccumulatorKeyword(name)) {
            *message = QStringLiteral("A is the accumulator keyword, not a value");
            return Lookup::Failed;
        }
        const auto it = symbols_.constFind(name.toUpper());
        if (it != symbols_.constEnd()) {
            if (it->failed) {
                message->clear();
                return Lookup::Failed;
            }
            if (!it->known)
                return Lookup::Undefined;
            *value = it->value;
            return Lookup::Found;
        }
        if (LookupPredefined(name, value))
            return Lookup::Found;
        if (IsLocalOutsideMacro(name)) {
            *message = QStringLiteral("local label %1 is used outside a macro").arg(name);
            return Lookup::Failed;
        }
        return Lookup::Undefined;
    }

    // A new symbol, or nullptr (and an error) when the name cannot be defined.
    Symbol* Define(int li, const QString& name)
    {
        if (IsAccumulatorKeyword(name)) {
            Error(li, QStringLiteral("A is the accumulator keyword and cannot name a symbol"));
            return nullptr;
        }
        if (LookupPredefined(name, nullptr)) {
            Error(li, QStringLiteral("'%1' is a predefined register or bit name").arg(name));
            return nullptr;
        }
        if (IsLocalOutsideMacro(name)) {
            Error(li, QStringLiteral("local label %1 is defined outside a macro").arg(name));
            return nullptr;
        }
        const QString key = name.toUpper();
        const auto it = symbols_.constFind(key);
        if (it != symbols_.constEnd()) {
            Error(li, QStringLiteral("symbol '%1' is already defined at %2")
                          .arg(Shown(name), Where(it->line)));
            return nullptr;
        }
        Symbol& s = symbols_[key];
        s.name = name;
        s.line = li;
        return &s;
    }

    void DefineConstant(int li, const QString& name, const QString& expr)
    {
        if (expr.isEmpty()) {
            Error(li, QStringLiteral("'%1' needs a value").arg(Shown(name)));
            return;
        }
        Symbol* s = Define(li, name);
        if (!s)
            return;
        s->expr = expr;
        s->here = loc_;
        const EvalResult r = Evaluate(expr, loc_, resolve_);
        if (r.status == EvalResult::Ok) {
            s->value = r.value;
            s->known = true;
        } else if (r.status == EvalResult::Error) {
            if (!r.message.isEmpty())
                Error(li, r.message);
            s->failed = true;
        } else {
            pending_.push_back(name.toUpper()); // a forward reference: settled after pass one
        }
    }

    // Gives constants that refer to later labels or constants their values.
    void ResolveConstants()
    {
        bool progress = true;
        while (progress && !pending_.empty()) {
            progress = false;
            std::vector<QString> still;
            for (const QString& key : pending_) {
                Symbol& s = symbols_[key];
                const EvalResult r = Evaluate(s.expr, s.here, resolve_);
                if (r.status == EvalResult::Ok) {
                    s.value = r.value;
                    s.known = true;
                    progress = true;
                } else if (r.status == EvalResult::Error) {
                    if (!r.message.isEmpty())
                        Error(s.line, r.message);
                    s.failed = true;
                    progress = true;
                } else {
                    still.push_back(key);
                }
            }
            pending_ = std::move(still);
        }
        // What is left cannot be settled: each waits on an undefined name or on another.
        for (const QString& key : pending_) {
            const EvalResult r = Evaluate(symbols_[key].expr, symbols_[key].here, resolve_);
            Symbol& s = symbols_[key];
            if (symbols_.contains(r.undefined.toUpper()))
                Error(s.line, QStringLiteral("the value of '%1' depends on '%2', which depends "
                                             "on it (circular definition)")
                                  .arg(Shown(s.name), Shown(r.undefined)));
            else
                Error(s.line, QStringLiteral("undefined symbol '%1'").arg(Shown(r.undefined)));
        }
        for (const QString& key : pending_)
            symbols_[key].failed = true;
        pending_.clear();
    }

    // The value of an expression in pass two, when every symbol has its value.
    bool Value(int li, const QString& expr, qint64 here, qint64* value)
    {
        const EvalResult r = Evaluate(expr, here, resolve_);
        if (r.status == EvalResult::Ok) {
            *value = r.value;
            return true;
        }
        if (r.status == EvalResult::Undefined)
            Error(li, QStringLiteral("undefined symbol '%1'").arg(Shown(r.undefined)));
        else if (!r.message.isEmpty())
            Error(li, r.message);
        return false;
    }

    // The value of an expression that decides placement in pass one: it may only use what is
    // defined above it.
    bool ValueNow(int li, const QString& expr, const QString& what, qint64* value)
    {
        const EvalResult r = Evaluate(expr, loc_, resolve_);
        if (r.status == EvalResult::Ok) {
            *value = r.value;
            return true;
        }
        if (r.status == EvalResult::Undefined)
            Error(li, QStringLiteral("%1 needs a value known at this point, but '%2' is not "
                                     "defined above it")
                          .arg(what, Shown(r.undefined)));
        else if (!r.message.isEmpty())
            Error(li, r.message);
        return false;
    }

    // --- pass one: placement and labels ----------------------------------------------------

    void PassOne()
    {
        for (int li = 0; li < int(lines_.size()); ++li) {
            Line& line = lines_[li];
            if (line.text.isEmpty())
                continue;
            const Head head = line.parsed ? std::move(line.head) : ParseHead(line.text);
            line.parsed = false;
            if (!head.error.isEmpty()) {
                Error(li, head.error);
                continue;
            }
            // The listing shows an address where the line places words or defines a label.
            if (!head.labels.isEmpty() ||
                (!head.word.isEmpty() && !head.assign && head.word != QLatin1String(".equ")))
                lines_[li].address = loc_;
            for (const QString& label : head.labels) {
                if (Symbol* s = Define(li, label)) {
                    s->value = loc_;
                    s->known = true;
                }
            }
            if (head.word.isEmpty())
                continue;
            if (head.assign)
                DefineConstant(li, head.word, head.rest);
            else if (head.word.startsWith(QLatin1Char('.')))
                Directive(li, head);
            else
                Instruction(li, head);
        }
    }

    void Add(int li, Kind kind, qint64 size, QStringList operands, QString mnemonic = {},
             QVector<int> candidates = {})
    {
        if (loc_ + size > kImageWords) {
            Error(li, QStringLiteral("%1 word(s) at %2 do not fit: program memory ends at 0x3FFFF")
                          .arg(size)
                          .arg(Address(loc_)));
            loc_ = kImageWords;
            return;
        }
        Statement s{
            kind, li, loc_, size, std::move(mnemonic), std::move(operands), std::move(candidates),
            {}};
        statements_.push_back(std::move(s));
        lines_[li].stmt = int(statements_.size()) - 1;
        loc_ += size;
    }

    // Bytes that a .db, .ascii or .asciz operand list packs, or -1 after an error.
    qint64 ByteCount(int li, const QStringList& operands, Kind kind)
    {
        qint64 bytes = 0;
        for (const QString& op : operands) {
            if (op.startsWith(QLatin1Char('"'))) {
                QByteArray decoded;
                QString error;
                if (!DecodeString(op, &decoded, &error)) {
                    Error(li, error);
                    return -1;
                }
                bytes += decoded.size() + (kind == Kind::Asciz ? 1 : 0);
            } else if (kind != Kind::Db) {
                Error(li, QStringLiteral("%1 takes strings in double quotes, not '%2'")
                              .arg(QLatin1String(kind == Kind::Ascii ? ".ascii" : ".asciz"), op));
                return -1;
            } else if (op.isEmpty()) {
                Error(li, QStringLiteral("empty value in .db"));
                return -1;
            } else {
                bytes += 1;
            }
        }
        return bytes;
    }

    void Directive(int li, const Head& head)
    {
        const QString& d = head.word;
        const QStringList ops = SplitOperands(head.rest);
        auto needs = [&](int lo, int hi, const char* form) {
            if (ops.size() >= lo && ops.size() <= hi && !ops.contains(QString()))
                return true;
            Error(li, QStringLiteral("expected %1").arg(QLatin1String(form)));
            return false;
        };
        if (d == QLatin1String(".equ")) {
            if (!needs(2, 2, ".equ NAME, value"))
                return;
            if (IdentEnd(ops[0], 0) != ops[0].size()) {
                Error(li, QStringLiteral("'%1' is not a name").arg(ops[0]));
                return;
            }
            DefineConstant(li, ops[0], ops[1]);
        } else if (d == QLatin1String(".org")) {
            qint64 v;
            if (!needs(1, 1, ".org ADDRESS") || !ValueNow(li, ops[0], QStringLiteral(".org"), &v))
                return;
            if (v < 0 || v >= kImageWords) {
                Error(li, QStringLiteral(".org %1 is outside program memory 0x00000..0x3FFFF")
                              .arg(Address(v)));
                return;
            }
            loc_ = v;
            lines_[li].address = v;
        } else if (d == QLatin1String(".dw")) {
            if (needs(1, INT_MAX, ".dw value, ..."))
                Add(li, Kind::Dw, ops.size(), ops);
        } else if (d == QLatin1String(".db") || d == QLatin1String(".ascii") ||
                   d == QLatin1String(".asciz")) {
            const Kind kind = d == QLatin1String(".db")      ? Kind::Db
                              : d == QLatin1String(".ascii") ? Kind::Ascii
                                                             : Kind::Asciz;
            if (!needs(1, INT_MAX,
                       d == QLatin1String(".db") ? ".db value or string, ..."
                                                 : "one or more strings"))
                return;
            const qint64 bytes = ByteCount(li, ops, kind);
            if (bytes >= 0)
                Add(li, kind, (bytes + 1) / 2, ops);
        } else if (d == QLatin1String(".fill")) {
            qint64 count;
            if (!needs(1, 2, ".fill COUNT [, VALUE]") ||
                !ValueNow(li, ops[0], QStringLiteral("the count of .fill"), &count))
                return;
            if (count < 0 || count > kImageWords) {
                Error(li, QStringLiteral(".fill count %1 is outside 0..0x40000").arg(count));
                return;
            }
            Add(li, Kind::Fill, count, ops);
        } else if (d == QLatin1String(".align")) {
            qint64 n;
            if (!needs(1, 1, ".align WORDS") || !ValueNow(li, ops[0], QStringLiteral(".align"), &n))
                return;
            if (n < 1 || n > kImageWords) {
                Error(li, QStringLiteral(".align %1 is outside 1..0x40000").arg(n));
                return;
            }
            const qint64 next = (loc_ + n - 1) / n * n;
            if (next > kImageWords) {
                Error(li, QStringLiteral(".align %1 moves past the end of program memory").arg(n));
                return;
            }
            loc_ = next;
        } else if (d == QLatin1String(".reserve")) {
            if (needs(2, 2, ".reserve START, COUNT"))
                Add(li, Kind::Reserve, 0, ops);
        } else {
            Error(li, QStringLiteral("unknown directive '%1'").arg(d));
        }
    }

    void Instruction(int li, const Head& head)
    {
        const FormTable& forms = Forms();
        const QString mnemonic = head.word.toUpper();
        const auto it = forms.byMnemonic.constFind(mnemonic);
        if (it == forms.byMnemonic.constEnd()) {
            Error(li, QStringLiteral("unknown instruction '%1'").arg(head.word));
            return;
        }
        const QStringList ops = SplitOperands(head.rest);
        QVector<int> candidates;
        for (int op : *it) {
            const FormEntry& form = forms.byOp[op];
            if (form.patterns.size() != ops.size())
                continue;
            bool all = true;
            for (int i = 0; i < ops.size() && all; ++i)
                all = Matches(form.patterns[i], ops[i]);
            if (all)
                candidates.push_back(op);
        }
        if (candidates.isEmpty()) {
            QStringList texts;
            for (int op : *it)
                texts << forms.byOp[op].text;
            const QString got = head.rest.isEmpty() ? QStringLiteral("no operands")
                                                    : QStringLiteral("'%1'").arg(head.rest);
            Error(li, QStringLiteral("%1 does not take %2; its forms are: %3")
                          .arg(head.word.toUpper(), got, texts.join(QStringLiteral(" | "))));
            return;
        }
        Add(li, Kind::Instruction, krt2480::Info(Op(candidates[0])).words, ops, head.word,
            candidates);
    }

    // --- pass two: operands, encoding and placement ---------------------------------------

    void PassTwo()
    {
        for (int si = 0; si < int(statements_.size()); ++si) {
            Statement& s = statements_[si];
            switch (s.kind) {
            case Kind::Instruction: Encode(si); break;
            case Kind::Dw: Words(si); break;
            case Kind::Db:
            case Kind::Ascii:
            case Kind::Asciz: Bytes(si); break;
            case Kind::Fill: Fill(si); break;
            case Kind::Reserve: ReserveRange(si); break;
            }
        }
    }

    void Place(int si, const uint16_t* words, qint64 count, bool repeat)
    {
        const Statement& s = statements_[si];
        const qint64 end = s.address + count;
        if (qint64(image_.size()) < end) {
            image_.resize(size_t(end), options_.fill);
            owner_.resize(size_t(end), -1);
        }
        qint64 clash = -1;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 a = s.address + i;
            if (owner_[a] >= 0) {
                if (clash < 0)
                    clash = a;
                continue;
            }
            owner_[a] = si;
            image_[a] = repeat ? words[0] : words[i];
        }
        if (clash >= 0)
            Error(s.line, QStringLiteral("word %1 is already placed by %2")
                              .arg(Address(clash), Where(statements_[owner_[clash]].line)));
    }

    void Encode(int si)
    {
        Statement& s = statements_[si];
        const FormTable& forms = Forms();
        const int li = s.line;
        const QStringList& ops = s.operands;

        // Values of the operands that are expressions, evaluated once.
        QVector<qint64> values(ops.size(), 0);
        QVector<bool> valid(ops.size(), false);
        bool ok = true;
        auto evaluate = [&](int i) {
            QString text = ops[i];
            if (text.startsWith(QLatin1Char('#')))
                text = text.mid(1).trimmed();
            if (!valid[i]) {
                valid[i] = Value(li, text, s.address, &values[i]);
                ok = ok && valid[i];
            }
        };

        int op = s.candidates[0];
        if (s.candidates.contains(int(Op::MOV_T_R)) && s.candidates.contains(int(Op::MOV_R_T))) {
            // MOV X,Y between two addresses: MOV t,r when X is a short address, else MOV r,t.
            evaluate(0);
            evaluate(1);
            if (!ok)
                return;
            const qint64 x = values[0];
            const qint64 y = values[1];
            if (x >= 0 && x < 0x20) {
                op = int(Op::MOV_T_R);
            } else if (y >= 0 && y < 0x20) {
                op = int(Op::MOV_R_T);
            } else {
                if (x < 0 || x > 0xFF || y < 0 || y > 0xFF)
                    Error(li, QStringLiteral("data address %1 is outside 0x00..0xFF")
                                  .arg(Hex(x < 0 || x > 0xFF ? x : y)));
                else
                    Error(li, QStringLiteral("MOV %1,%2 needs one address below 0x20; move through "
                                             "A instead")
                                  .arg(Hex(x), Hex(y)));
                return;
            }
        }

        const FormEntry& form = forms.byOp[op];
        const InsnInfo& info = krt2480::Info(Op(op));
        const QString mnemonic = QString::fromLatin1(info.mnemonic);
        int r = 0, k = 0, b = 0, t = 0;
        qint64 target = 0;
        for (int i = 0; i < form.patterns.size(); ++i) {
            const Slot slot = form.patterns[i].slot;
            if (slot != Slot::Imm && slot != Slot::R && slot != Slot::B && slot != Slot::T &&
                slot != Slot::Target)
                continue;
            evaluate(i);
            if (!valid[i])
                continue;
            const qint64 v = values[i];
            switch (slot) {
            case Slot::Imm:
                if (v < -128 || v > 0xFF)
                    Fault(li, ok, QStringLiteral("immediate %1 is outside -128..255").arg(v));
                k = int(v & 0xFF);
                break;
            case Slot::R:
                if (v < 0 || v > 0xFF)
                    Fault(li, ok,
                          QStringLiteral("data address %1 is outside 0x00..0xFF").arg(Hex(v)));
                r = int(v & 0xFF);
                break;
            case Slot::B:
                if (v < 0 || v > 7)
                    Fault(li, ok, QStringLiteral("bit number %1 is outside 0..7").arg(v));
                b = int(v & 7);
                break;
            case Slot::T:
                if (v < 0 || v > 0x1F)
                    Fault(li, ok,
                          QStringLiteral("short address %1 is outside 0x00..0x1F").arg(Hex(v)));
                t = int(v & 0x1F);
                break;
            default: target = v; break;
            }
        }
        if (!ok)
            return;

        uint16_t w = info.base;
        uint16_t w2 = 0;
        const uint32_t addr = uint32_t(s.address);
        switch (info.form) {
        case Form::None: break;
        case Form::LongTarget:
            if (target < 0 || target > 0xFFFFF) {
                Error(li, QStringLiteral("%1 target %2 is outside 0x00000..0xFFFFF")
                              .arg(mnemonic, Address(target)));
                return;
            }
            w |= uint16_t(target >> 16);
            w2 = uint16_t(target & 0xFFFF);
            break;
        case Form::R: w |= uint16_t(r); break;
        case Form::K: w |= uint16_t(k); break;
        case Form::KTarget:
        case Form::RTarget:
        case Form::RBTarget:
            w |= uint16_t(info.form == Form::KTarget ? k : r);
            if (info.form == Form::RBTarget)
                w |= uint16_t(b << 8);
            w2 = uint16_t(target & 0xFFFF);
            if (target < 0 || qint64(krt2480::ConditionalTarget(addr, w2)) != target) {
                const uint32_t half = krt2480::ConditionalTarget(addr, 0);
                Error(li, QStringLiteral("jump target %1 is outside %2..%3, the 64K-word half of "
                                         "the next instruction")
                              .arg(Address(target), Address(half), Address(half + 0xFFFF)));
                return;
            }
            break;
        case Form::RB: w |= uint16_t(b << 8 | r); break;
        case Form::TR: w |= uint16_t(t << 8 | r); break;
        case Form::Abs:
            if (target < 0 || target > 0xFFF) {
                Error(
                    li,
                    QStringLiteral("TCALL target %1 is outside 0x000..0xFFF").arg(Hex(target, 3)));
                return;
            }
            w |= uint16_t(target);
            break;
        case Form::Pgofs: {
            const uint16_t ofs = uint16_t(target & 0x1FFF);
            if (target < 0 || qint64(krt2480::PageTarget(addr, ofs)) != target) {
                const uint32_t page = krt2480::PageTarget(addr, 0);
                Error(li,
                      QStringLiteral("%1 target %2 is outside %3..%4, the 8K-word page of the "
                                     "instruction (use L%1)")
                          .arg(mnemonic, Address(target), Address(page), Address(page + 0x1FFF)));
                return;
            }
            w |= ofs;
            break;
        }
        }
        s.words = {w, w2};
        s.words.resize(info.words);
        Place(si, s.words.data(), qint64(s.words.size()), false);
    }

    void Fault(int li, bool& ok, const QString& message)
    {
        Error(li, message);
        ok = false;
    }

    void Words(int si)
    {
        Statement& s = statements_[si];
        bool ok = true;
        for (const QString& op : s.operands) {
            if (op.startsWith(QLatin1Char('"'))) {
                Fault(s.line, ok,
                      QStringLiteral(".dw takes numbers; put strings in .db or .ascii"));
                continue;
            }
            qint64 v = 0;
            if (!Value(s.line, op, s.address, &v)) {
                ok = false;
                continue;
            }
            if (v < -0x8000 || v > 0xFFFF)
                Fault(s.line, ok, QStringLiteral("value %1 does not fit in a word").arg(Hex(v, 4)));
            s.words.push_back(uint16_t(v & 0xFFFF));
        }
        if (ok)
            Place(si, s.words.data(), qint64(s.words.size()), false);
    }

    void Bytes(int si)
    {
        Statement& s = statements_[si];
        QByteArray bytes;
        bool ok = true;
        for (const QString& op : s.operands) {
            if (op.startsWith(QLatin1Char('"'))) {
                QByteArray decoded;
                QString error;
                DecodeString(op, &decoded, &error); // checked in pass one
                bytes += decoded;
                if (s.kind == Kind::Asciz)
                    bytes += '\0';
                continue;
            }
            qint64 v = 0;
            if (!Value(s.line, op, s.address, &v)) {
                ok = false;
                continue;
            }
            if (v < -0x80 || v > 0xFF)
                Fault(s.line, ok, QStringLiteral("value %1 does not fit in a byte").arg(Hex(v)));
            bytes += char(v & 0xFF);
        }
        if (!ok)
            return;
        // Two bytes to a word, the first in the low byte, as the table reads fetch them.
        for (int i = 0; i < bytes.size(); i += 2) {
            const uint16_t lo = uint8_t(bytes[i]);
            const uint16_t hi = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) : 0;
            s.words.push_back(uint16_t(hi << 8 | lo));
        }
        Place(si, s.words.data(), qint64(s.words.size()), false);
    }

    void Fill(int si)
    {
        Statement& s = statements_[si];
        qint64 v = 0;
        if (s.operands.size() > 1) {
            if (!Value(s.line, s.operands[1], s.address, &v))
                return;
            if (v < -0x8000 || v > 0xFFFF) {
                Error(s.line, QStringLiteral("value %1 does not fit in a word").arg(Hex(v, 4)));
                return;
            }
        }
        s.words = {uint16_t(v & 0xFFFF)};
        Place(si, s.words.data(), s.size, true);
    }

    void ReserveRange(int si)
    {
        const Statement& s = statements_[si];
        qint64 start = 0, count = 0;
        if (!Value(s.line, s.operands[0], s.address, &start) ||
            !Value(s.line, s.operands[1], s.address, &count))
            return;
        if (start < 0 || start >= kImageWords) {
            Error(s.line, QStringLiteral(".reserve start %1 is outside program memory 0x00000.."
                                         "0x3FFFF")
                              .arg(Address(start)));
            return;
        }
        if (count < 0 || start + count > kImageWords) {
            Error(
                s.line,
                QStringLiteral(".reserve count %1 runs past the end of program memory").arg(count));
            return;
        }
        reserves_.push_back({start, count, s.line});
    }

    void CheckReserves()
    {
        std::set<std::pair<int, int>> reported; // (statement, reserve)
        for (int ri = 0; ri < int(reserves_.size()); ++ri) {
            const Reserve& r = reserves_[ri];
            const qint64 end = std::min(r.start + r.count, qint64(owner_.size()));
            for (qint64 a = r.start; a < end; ++a) {
                const int si = owner_[a];
                if (si < 0 || !reported.insert({si, ri}).second)
                    continue;
                Error(statements_[si].line,
                      QStringLiteral("word %1 lies in the words %2..%3 reserved at %4")
                          .arg(Address(a), Address(r.start), Address(r.start + r.count - 1),
                               Where(r.line)));
            }
        }
    }

    void FinishImage()
    {
        const qint64 bytes = options_.sizeBytes;
        if (bytes < 0)
            return;
        if (bytes % 2) {
            ImageError(QStringLiteral("the image size %1 is odd: program words take two bytes")
                           .arg(bytes));
        } else if (bytes > kImageBytes) {
            ImageError(QStringLiteral("the image size %1 exceeds program memory (%2 bytes)")
                           .arg(bytes)
                           .arg(kImageBytes));
        } else if (bytes / 2 < qint64(image_.size())) {
            ImageError(QStringLiteral("the program reaches word %1 and needs %2 bytes, more than "
                                      "the image size %3")
                           .arg(Address(qint64(image_.size()) - 1))
                           .arg(qint64(image_.size()) * 2)
                           .arg(bytes));
        } else {
            image_.resize(size_t(bytes / 2), options_.fill);
        }
    }

    // --- listing ---------------------------------------------------------------------------

    static void PadTo(QString& out, int column)
    {
        while (out.size() < column)
            out += QLatin1Char(' ');
    }

    // One listing row: address, up to three words, line number with the macro mark, source text.
    static void Row(QString& out, qint64 address, const uint16_t* words, size_t count,
                    const Line* line, const QString& suffix = {})
    {
        const int start = out.size();
        if (address >= 0)
            AppendHexDigits(out, quint64(address), 5);
        PadTo(out, start + 7);
        for (size_t i = 0; i < count; ++i) {
            if (i)
                out += QLatin1Char(' ');
            AppendHexDigits(out, words[i], 4);
        }
        out += suffix;
        if (line) {
            const QString number = QString::number(line->number);
            PadTo(out, start + 28 - number.size());
            out += number;
            out += line->macroDepth ? QLatin1Char('+') : QLatin1Char(' ');
            out += QLatin1Char(' ');
            out += line->shown;
        }
        while (out.size() > start && out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        out += QLatin1Char('\n');
    }

    QString Listing() const
    {
        QString out;
        out.reserve(int(lines_.size()) * 64);
        const QString* file = nullptr;
        for (const Line& l : lines_) {
            if (!file || l.file != *file) {
                file = &l.file;
                out += QStringLiteral("; ") + l.file + QLatin1Char('\n');
            }
            const Statement* s = l.stmt >= 0 ? &statements_[size_t(l.stmt)] : nullptr;
            if (!s || s->words.empty()) {
                Row(out, l.address, nullptr, 0, &l);
            } else if (s->kind == Kind::Fill) {
                Row(out, l.address, s->words.data(), 1, &l, QStringLiteral(" x%1").arg(s->size));
            } else {
                const size_t n = s->words.size();
                Row(out, l.address, s->words.data(), std::min<size_t>(n, 3), &l);
                for (size_t i = 3; i < n; i += 3)
                    Row(out, s->address + qint64(i), s->words.data() + i,
                        std::min<size_t>(n - i, 3), nullptr);
            }
        }
        return out;
    }

    const AssemblyOptions options_;
    Resolver resolve_;
    QString mainFile_;
    std::vector<std::pair<int, QString>> errors_; // (line index, text)

    std::vector<Line> lines_;
    QHash<QString, std::shared_ptr<const Macro>> macros_;
    Macro macro_; // the macro being defined
    bool defining_ = false;
    int expansions_ = 0;
    std::vector<QString> active_; // macros being expanded, outermost first

    qint64 loc_ = 0;
    QHash<QString, Symbol> symbols_; // by upper-case name
    std::vector<QString> pending_;
    std::vector<Statement> statements_;
    std::vector<Reserve> reserves_;
    std::vector<uint16_t> image_;
    std::vector<int> owner_; // statement that placed each word, -1 for none
};

} // namespace

AssemblyResult AssembleSource(const QString& text, const QString& fileName,
                              const AssemblyOptions& options)
{
    return Assembly(options).Run(text, fileName);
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

QString SymbolTableText(const QMap<QString, qint64>& symbols)
{
    QString out;
    for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it)
        out += it.key() + QStringLiteral(" = ") + Hex(it.value(), 1) + QLatin1Char('\n');
    return out;
}

QByteArray ImageBytes(const std::vector<uint16_t>& words)
{
    QByteArray bytes;
    bytes.reserve(int(words.size() * 2));
    for (uint16_t w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    return bytes;
}

} // namespace kv9asm
