// Reading: the head of each statement, includes and macro expansion, which hand
// the passes one flat list of lines.
#include "Assembly.h"

#include "Predefined.h"
#include "RegularFile.h"
#include "Syntax.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace kv9asm::detail {

// Splits a line into labels, a word and the rest, without judging whether the word exists. A blank
// or label-only line returns an empty word. After an error the word may already be set, so callers
// test head.error first.
Head ParseHead(const QString& raw)
{
    Head head;
    const QString text = StripComment(raw);
    int pos = 0;
    auto skipSpaces = [&] {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
    };
    // Takes any number of labels, each with its colon directly after the name: "a: b: RET" gives
    // labels a and b.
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
        // Directives are lowered here, so later comparisons can be exact. Other words keep their
        // spelling for messages and are uppercased where they are looked up.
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
        // Goes back to the end of the word after looking ahead for '='. Otherwise the check below
        // would see the first operand instead of the separating space and reject "MOV A,#1".
        pos = afterWord;
    }
    if (pos < text.size() && !IsSpace(text[pos])) {
        head.error = QStringLiteral("unexpected '%1' after '%2'").arg(text[pos]).arg(head.word);
        return head;
    }
    head.rest = text.mid(pos).trimmed();
    return head;
}

// Decodes a source file line by line and feeds the lines on at once, so included lines land in
// lines_ right after their .include line. A bad line is kept empty with its error, and reading
// goes on.
void Assembly::ReadText(const QByteArray& text, const QString& file, int includeDepth)
{
    QTextCodec* const utf8 = QTextCodec::codecForMib(106);
    const int outerContext = context_;
    // Each file and each expansion gets its own context number. StartRepeat records it, so a .rept
    // must find its .endr in the same file or body. The outer number is restored at the end.
    context_ = ++contexts_;
    int number = 0;
    int pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    do { // an empty text is one empty line
        int end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        int chars = end - pos;
        if (chars > 0 && text[end - 1] == '\r')
            --chars;
        Line line;
        line.file = file;
        line.number = ++number;
        const char* bytes = text.constData() + pos;
        pos = end + 1;
        QString problem;
        if (std::memchr(bytes, 0, size_t(chars))) {
            problem = QStringLiteral("the line holds a NUL byte");
        } else {
            // A fresh state for each line confines bad bytes to that line; remainingChars catches
            // a character cut off by the line end.
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            line.text = utf8->toUnicode(bytes, chars, &state);
            if (state.invalidChars || state.remainingChars)
                problem = QStringLiteral("the line holds bytes that are not UTF-8");
            else if (line.text.size() > kMaxLineChars)
                problem =
                    QStringLiteral("the line is longer than %1 characters").arg(kMaxLineChars);
        }
        if (!problem.isEmpty()) {
            line.text.clear();
            if (Charge(0, line))
                Error(Keep(std::move(line), {}), problem);
            continue;
        }
        line.shown = line.text;
        // The size is charged before the line is fed on, because feeding may set off includes and
        // expansions.
        if (Charge(line.text.size(), line))
            Feed(std::move(line), includeDepth);
    } while (pos < text.size() && !stopped_);
    CloseContext(context_);
    context_ = outerContext;
    // A definition cannot run on past the file that opened it. Without this check the lines after
    // the .include in the outer file would be swallowed into the macro body.
    if (defining_ && macro_.includeDepth == includeDepth) {
        Error(macro_.line, QStringLiteral(".macro %1 has no .endm").arg(macro_.name));
        defining_ = false;
    }
}

// Keeps the shared budget of characters and lines for files and expansions. The first line over
// the limit sets stopped_ and carries the one error; later calls return false silently, which ends
// the reading loops.
bool Assembly::Charge(int textChars, const Line& line)
{
    if (stopped_)
        return false;
    // One extra character per line makes empty lines count as well.
    textChars_ += textChars + 1;
    if (textChars_ <= kMaxTextChars && lines_.size() < size_t(kMaxLines))
        return true;
    stopped_ = true;
    Line kept = line;
    kept.text.clear();
    Error(Keep(std::move(kept), {}),
          textChars_ > kMaxTextChars
              ? QStringLiteral("the source and its macro expansions exceed %1 Mi characters; "
                               "stopping here")
                    .arg(kMaxTextChars >> 20)
              : QStringLiteral("the source and its macro expansions exceed %1 lines; stopping "
                               "here")
                    .arg(kMaxLines));
    return false;
}

// Keeps a line that the reader has dealt with for the listing; its labels stay defined.
int Assembly::Keep(Line line, const QStringList& labels)
{
    // Leaves just the labels as text, such as "a: b:", which ParseHead can read back. The listing
    // is unaffected because it prints line.shown. The returned index is what Error needs to point
    // at the line.
    line.text = labels.isEmpty() ? QString() : labels.join(QStringLiteral(": ")) + QLatin1Char(':');
    lines_.push_back(std::move(line));
    return int(lines_.size()) - 1;
}

// Routes one line. The order matters: an open definition comes first and an open repetition
// second, so directives and calls inside a body are stored as text and take effect only when the
// body is fed back through here.
void Assembly::Feed(Line line, int includeDepth)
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
        // The definition stays open after this error, so the next .endm closes the outer macro.
        if (head.error.isEmpty() && head.word == QLatin1String(".macro")) {
            const int li = Keep(std::move(line), {});
            Error(li, QStringLiteral("a macro cannot be defined inside .macro %1 (is an .endm "
                                     "missing?)")
                          .arg(macro_.name));
            return;
        }
        // The copy has to be made before Keep, which clears the text. Faulty lines are stored too,
        // since substitution may still change them.
        macro_.body.push_back(line);
        Keep(std::move(line), {});
        return;
    }

    Head head = ParseHead(line.text);
    if (repeating_) {
        CollectRepeat(std::move(line), head, includeDepth);
        return;
    }
    if (!head.error.isEmpty() || head.assign || head.word.isEmpty()) {
        // NoteConstant reads the head before it is moved away. Since bodies are collected above, a
        // constant inside one is noted when the body is expanded, not when it is read.
        NoteConstant(head);
        Pass(std::move(line), std::move(head)); // the first pass reports what is wrong
        return;
    }
    if (head.word == QLatin1String(".rept")) {
        StartRepeat(std::move(line), head);
        return;
    }
    if (head.word == QLatin1String(".endr")) {
        const int li = Keep(std::move(line), head.labels);
        Error(li, QStringLiteral(".endr without .rept"));
        return;
    }
    if (head.word == QLatin1String(".equ"))
        NoteConstant(head);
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
    // Macros are tried before the line is passed on as an instruction. This hides no instruction,
    // because StartMacro refuses their names.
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
void Assembly::Pass(Line line, Head head)
{
    line.head = std::move(head);
    // Marks that line.head is filled in; lines stored through Keep do not get this mark here.
    line.parsed = true;
    lines_.push_back(std::move(line));
}

// Reports the faults of a definition and opens it even when there are some. Otherwise the body
// lines would be assembled as ordinary code and bring further errors. ".macro delay n, m" gives
// the name delay and the parameters n at 0 and m at 1.
void Assembly::StartMacro(Line line, const Head& head, int includeDepth)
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
    // Refusing a leading '@' keeps it free as the mark of a faulty definition, which Feed does not
    // enter into macros_. It is also the sign of a local label.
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
        } else if (macro.paramIndex.contains(param.toUpper())) {
            Error(li, QStringLiteral("macro parameter '%1' appears twice").arg(param));
            ok = false;
        } else {
            // Keys are uppercased, as in Substitute, so parameters match in any case. The number
            // is the position of the argument in a call.
            macro.paramIndex.insert(param.toUpper(), int(macro.params.size()));
            macro.params << param;
        }
    }
    if (!ok)
        macro.name = QStringLiteral("@bad%1").arg(li); // keep reading its body, never call it
    macro_ = std::move(macro);
    defining_ = true;
}

// Reads the named file in place of the line. The depth limit stops files that include each other,
// and the total limit stops a wide tree of includes that stays shallow.
void Assembly::Include(Line line, const Head& head, int includeDepth)
{
    const QString from = line.file;
    const int li = Keep(std::move(line), head.labels);
    const QString& arg = head.rest;
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('"')) || !arg.endsWith(QLatin1Char('"'))) {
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
    if (includes_ >= kMaxIncludes) {
        Error(li, QStringLiteral(".include \"%1\" is one more than the %2 files an assembly may "
                                 "include")
                      .arg(name)
                      .arg(kMaxIncludes));
        return;
    }
    // Counted before the read, so a file that cannot be read uses up the allowance too.
    ++includes_;
    // A relative name starts from the directory of the file that holds the line, not from the
    // working directory. Lines from a macro body keep the file of the definition, so their
    // includes are resolved from there.
    const QString path =
        QFileInfo(name).isAbsolute() ? name : QDir::cleanPath(QFileInfo(from).dir().filePath(name));
    const RegularFileRead read = ReadRegularFile(path, kMaxFileBytes);
    if (!read.ok) {
        Error(li, QStringLiteral("cannot read \"%1\": %2").arg(path, read.problem));
        return;
    }
    if (read.size > kMaxFileBytes) {
        Error(li, QStringLiteral("cannot read \"%1\": it is larger than %2 MiB")
                      .arg(path)
                      .arg(kMaxFileBytes >> 20));
        return;
    }
    ReadText(read.data, path, includeDepth + 1);
}

namespace {

// Body text of one expansion of a macro or repetition of .rept: parameters (or the counter)
// replaced by the arguments, local labels (@name) made unique to the expansion. Expansion 0 leaves
// the local labels as written, for the listing. False when the text would grow past kMaxLineChars.
bool Substitute(const QString& text, const QHash<QString, int>& paramIndex, const QStringList& args,
                int expansion, QString* result)
{
    QString& out = *result;
    out.clear();
    out.reserve(text.size() + 16);
    int pos = 0;
    while (pos < text.size()) {
        // Checked on each round so that long arguments cannot build up a huge line first; the test
        // at the end catches growth in the last round.
        if (out.size() > kMaxLineChars)
            return false;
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
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) { // a number: 0x1F is not a name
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
                // In expansion 7, @loop becomes @loop@7, so two calls of one macro do not define
                // the same label.
                out += name;
                if (expansion)
                    out += QLatin1Char('@') + QString::number(expansion);
                continue;
            }
            const int p = paramIndex.value(name.toUpper(), -1);
            // The argument goes in as plain text and is not scanned again. With n given as 1+2,
            // the text n*2 becomes 1+2*2, and a local label passed down from an outer body keeps
            // its own suffix.
            out += p >= 0 ? args[p] : name;
            continue;
        }
        out += c;
        ++pos;
    }
    return out.size() <= kMaxLineChars;
}

} // namespace

// Checks a call and feeds the body back into the reader. The call line is kept with its labels, so
// they stay in front of the expanded lines.
void Assembly::Expand(const Macro& macro, Line line, const Head& head, int includeDepth)
{
    std::shared_ptr<const CallSite> outer = line.call;
    const int depth = line.macroDepth;
    const int li = Keep(std::move(line), head.labels);
    const QString key = macro.name.toUpper();
    // active_ holds the macros now being expanded, so this finds indirect recursion as well, where
    // one macro calls another that calls the first.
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
        // The increment moves the counter past the limit after the first report, so further calls
        // are dropped without a message.
        if (expansions_++ == kMaxExpansions)
            Error(
                li,
                QStringLiteral("more than %1 macro expansions; stopping here").arg(kMaxExpansions));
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
    ++expansions_;
    // Links back to the call that produced this line, which forms a chain through nested calls.
    // The last field is 0 for a macro and the repetition number, from 1, for .rept.
    auto call = std::make_shared<const CallSite>(CallSite{macro.name, li, std::move(outer), 0});
    active_.push_back(key);
    FeedBody(macro.body, macro.paramIndex, args, depth, std::move(call), "macro", includeDepth);
    active_.pop_back();
}

// Shared by macros and .rept: substitutes each body line and sends it through Feed, where it may
// open further expansions. The copied lines keep their file and line number and gain the call and
// a greater depth.
void Assembly::FeedBody(const std::vector<Line>& body, const QHash<QString, int>& params,
                        const QStringList& args, int depth, std::shared_ptr<const CallSite> call,
                        const char* what, int includeDepth)
{
    // Macros and repetitions draw from one counter, so their label suffixes cannot coincide.
    // Number 0 is the one Substitute treats as no suffix.
    const int expansion = ++suffixes_;
    const int outerContext = context_;
    context_ = ++contexts_;
    for (const Line& line : body) {
        if (stopped_)
            break;
        Line e = line;
        e.macroDepth = depth + 1;
        e.call = call;
        // Substitution runs twice: e.text gets the unique labels for assembly, and e.shown keeps
        // them as written for the listing.
        if (!Substitute(line.text, params, args, expansion, &e.text) ||
            !Substitute(line.text, params, args, 0, &e.shown)) {
            e.text.clear();
            e.shown.clear();
            if (Charge(0, e))
                Error(Keep(std::move(e), {}),
                      QStringLiteral("the line is longer than %1 characters after %2 "
                                     "substitution")
                          .arg(kMaxLineChars)
                          .arg(QLatin1String(what)));
            continue;
        }
        if (Charge(e.text.size(), e))
            Feed(std::move(e), includeDepth);
    }
    CloseContext(context_);
    context_ = outerContext;
}

// The constants of the reader: NAME = expr and .equ NAME, expr lines whose values follow from
// numbers and the constants above them. Pass one defines them again and reports their faults.
void Assembly::NoteConstant(const Head& head)
{
    QString name;
    QString expr;
    if (!head.error.isEmpty())
        return;
    if (head.assign) {
        name = head.word;
        expr = head.rest;
    } else if (head.word == QLatin1String(".equ")) {
        const QStringList ops = SplitOperands(head.rest);
        if (ops.size() != 2)
            return;
        name = ops[0];
        expr = ops[1];
    } else {
        return;
    }
    const QString key = name.toUpper();
    // The first definition of a name stays; a later one does not change the value seen by .rept.
    if (expr.isEmpty() || readConstants_.contains(key))
        return;
    const Resolver known = [this](const QString& n, qint64* value, QString*) {
        const auto it = readConstants_.constFind(n.toUpper());
        if (it != readConstants_.constEnd()) {
            *value = *it;
            return Lookup::Found;
        }
        return LookupPredefined(n, value) ? Lookup::Found : Lookup::Undefined;
    };
    const EvalResult r = Evaluate(expr, 0, known);
    // Evaluation runs with address 0, so an expression with $ would give a wrong constant and is
    // not recorded.
    if (r.status == EvalResult::Ok && !expr.contains(QLatin1Char('$')))
        readConstants_.insert(key, r.value);
}

// Checks the count and counter, then starts collecting whatever the result. The count is set only
// when the checks pass, and the lines up to .endr are taken as the body in either case.
void Assembly::StartRepeat(Line line, const Head& head)
{
    Repeat repeat;
    repeat.macroDepth = line.macroDepth;
    repeat.call = line.call;
    repeat.context = context_;
    const int li = Keep(std::move(line), head.labels);
    repeat.line = li;
    const QStringList ops = SplitOperands(head.rest);
    // A null QString equals an empty one, so contains finds an operand left blank, as in ".rept
    // 4,".
    if (ops.size() < 1 || ops.size() > 2 || ops.contains(QString())) {
        Error(li, QStringLiteral("expected .rept COUNT [, COUNTER]"));
    } else if (ops.size() == 2 &&
               (IdentEnd(ops[1], 0) != ops[1].size() || ops[1].startsWith(QLatin1Char('@')) ||
                IsAccumulatorKeyword(ops[1]))) {
        Error(li, QStringLiteral("the counter of .rept, '%1', is not a name").arg(ops[1]));
    } else {
        const Resolver known = [this](const QString& n, qint64* value, QString* message) {
            const auto it = readConstants_.constFind(n.toUpper());
            if (it != readConstants_.constEnd()) {
                *value = *it;
                return Lookup::Found;
            }
            if (IsAccumulatorKeyword(n)) {
                *message = QStringLiteral("A is the accumulator keyword, not a value");
                return Lookup::Failed;
            }
            return LookupPredefined(n, value) ? Lookup::Found : Lookup::Undefined;
        };
        const EvalResult r = Evaluate(ops[0], 0, known);
        if (r.status == EvalResult::Undefined) {
            Error(li, QStringLiteral("the count of .rept must be a constant: '%1' is not a "
                                     "constant defined above it")
                          .arg(Shown(r.undefined)));
        } else if (r.status == EvalResult::Error) {
            Error(li, r.message);
        } else if (ops[0].contains(QLatin1Char('$'))) {
            Error(li, QStringLiteral("the count of .rept must be a constant, not depend on $"));
        } else if (r.value < 0 || r.value > kMaxRepetitions) {
            Error(li, QStringLiteral(".rept count %1 is outside 0..%2")
                          .arg(r.value)
                          .arg(kMaxRepetitions));
        } else {
            repeat.count = r.value;
            // The counter acts as a macro parameter at position 0, which lets FeedBody treat both
            // kinds of body alike.
            if (ops.size() == 2)
                repeat.counter.insert(ops[1].toUpper(), 0);
        }
    }
    repeat_ = std::move(repeat);
    repeating_ = true;
}

// Stores lines until the matching .endr, then feeds the body once per repetition. For a .rept 2
// around a .rept 3, the inner .rept raises nesting to 1, the first .endr lowers it and is stored,
// and the second runs the body. Each outer round then starts the inner .rept afresh.
void Assembly::CollectRepeat(Line line, const Head& head, int includeDepth)
{
    if (head.error.isEmpty() && head.word == QLatin1String(".rept")) {
        ++repeat_.nesting;
    } else if (head.error.isEmpty() && head.word == QLatin1String(".endr")) {
        if (repeat_.nesting > 0) {
            --repeat_.nesting;
        } else {
            const int li = Keep(std::move(line), {});
            if (!head.labels.isEmpty())
                Error(li, QStringLiteral("a label cannot stand on an .endr line"));
            // The repetition is moved out and the state cleared before the body is fed, because a
            // nested .rept in it starts a new repeat_ and would otherwise overwrite the one
            // running.
            Repeat repeat = std::move(repeat_);
            repeat_ = Repeat();
            repeating_ = false;
            const auto outer = repeat.call;
            for (qint64 k = 0; k < repeat.count && !stopped_; ++k) {
                // The total counts nested repetitions too: 2 around 3 uses 2 + 6 = 8. Going over
                // it stops the whole reading, not just this loop.
                if (++repetitions_ > kMaxRepetitions) {
                    Error(repeat.line, QStringLiteral("more than %1 repetitions of .rept bodies; "
                                                      "stopping here")
                                           .arg(kMaxRepetitions));
                    stopped_ = true;
                    break;
                }
                // The counter runs from 0 to count - 1, while the call site numbers the
                // repetitions from 1.
                FeedBody(repeat.body, repeat.counter, {QString::number(k)}, repeat.macroDepth,
                         std::make_shared<const CallSite>(
                             CallSite{QString(), repeat.line, outer, k + 1}),
                         ".rept", includeDepth);
            }
            return;
        }
    }
    repeat_.body.push_back(line);
    Keep(std::move(line), {});
}

// Called at the end of a file or body. A .rept opened there and still collecting is reported and
// its body dropped, so it cannot take in lines of the outer context.
void Assembly::CloseContext(int context)
{
    if (repeating_ && repeat_.context == context) {
        Error(repeat_.line, QStringLiteral(".rept has no .endr"));
        repeat_ = Repeat();
        repeating_ = false;
    }
}

} // namespace kv9asm::detail
