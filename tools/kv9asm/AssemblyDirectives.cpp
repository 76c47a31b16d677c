// Pass one: every statement is placed and every label gets its address; the
// directives take effect here.
#include "Assembly.h"

#include "Syntax.h"

#include <climits>

namespace kv9asm::detail {

// On each line the labels are defined first, at the location before the statement acts. A label on
// an .org or .align line therefore names the address before the move.
void Assembly::PassOne()
{
    for (int li = 0; li < int(lines_.size()); ++li) {
        Line& line = lines_[li];
        if (line.text.isEmpty())
            continue;
        // The reader's parse is moved out rather than copied, and the flag is cleared because
        // line.head is spent afterwards.
        const Head head = line.parsed ? std::move(line.head) : ParseHead(line.text);
        line.parsed = false;
        if (!head.error.isEmpty()) {
            Error(li, head.error);
            continue;
        }
        // The listing shows an address where the line places words or defines a label; in a
        // data section labels name the next data cell.
        const qint64 at = openSection_ >= 0 ? sections_[size_t(openSection_)].next : loc_;
        if (!head.labels.isEmpty() ||
            (!head.word.isEmpty() && !head.assign && head.word != QLatin1String(".equ") &&
             head.word != QLatin1String(".assert") && head.word != QLatin1String(".data")))
            lines_[li].address = at;
        for (const QString& label : head.labels) {
            // Define has already reported a name it refuses, so the statement itself is still
            // processed. Setting known here lets .org, .fill and other placement operands further
            // down use the label.
            if (Symbol* s = Define(li, label)) {
                s->value = at;
                s->known = true;
            }
        }
        if (head.word.isEmpty())
            continue;
        if (head.assign)
            DefineConstant(li, head.word, head.rest);
        else if (head.word.startsWith(QLatin1Char('.')))
            Directive(li, head);
        else if (!RefusedInSection(li, QStringLiteral("an instruction")))
            Instruction(li, head);
    }
    // The error goes to the line that declared the section, even if a later .data reopened it.
    if (openSection_ >= 0) {
        const DataSection& d = sections_[size_t(openSection_)];
        Error(d.line, QStringLiteral("data section %1 has no .ends").arg(d.name));
        openSection_ = -1;
        unions_.clear();
    }
}

// Fixes address and size now and keeps the operands as text for pass two. Overlap with earlier
// statements, possible after an .org backwards, is not checked here.
void Assembly::Add(int li, Kind kind, qint64 size, QStringList operands, QString mnemonic,
                   QVector<int> candidates)
{
    // A single word at 0x3FFFF fits and leaves loc_ at 0x40000; two words there do not. The
    // refused statement is dropped and loc_ stays at the end, so later statements that need room
    // fail too until an .org moves back.
    if (loc_ + size > kImageWords) {
        Error(li, QStringLiteral("%1 word(s) at %2 do not fit: program memory ends at 0x3FFFF")
                      .arg(size)
                      .arg(Address(loc_)));
        loc_ = kImageWords;
        return;
    }
    Statement s{
        kind, li, loc_, size, std::move(mnemonic), std::move(operands), std::move(candidates), {}};
    statements_.push_back(std::move(s));
    lines_[li].stmt = int(statements_.size()) - 1;
    loc_ += size;
}

// Bytes that a .db, .ascii or .asciz operand list packs, or -1 after an error.
qint64 Assembly::ByteCount(int li, const QStringList& operands, Kind kind)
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
            // The decoded length counts, not the source text, and .asciz adds a zero byte per
            // string: "ab" and "c" make 3 + 2 = 5 bytes.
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

void Assembly::Directive(int li, const Head& head)
{
    const QString& d = head.word;
    const QStringList ops = SplitOperands(head.rest);
    // Checks the operand count and that none is empty. It reports the error itself, so callers
    // only return.
    auto needs = [&](int lo, int hi, const char* form) {
        if (ops.size() >= lo && ops.size() <= hi && !ops.contains(QString()))
            return true;
        Error(li, QStringLiteral("expected %1").arg(QLatin1String(form)));
        return false;
    };
    if (DataDirective(li, head, ops))
        return;
    if (d == QLatin1String(".assert")) {
        if (ops.size() != 2 || ops[0].isEmpty() || !ops[1].startsWith(QLatin1Char('"'))) {
            Error(li, QStringLiteral("expected .assert EXPRESSION, \"message\""));
            return;
        }
        QString message;
        QString error;
        if (!DecodeText(ops[1], &message, &error)) {
            Error(li, error);
            return;
        }
        // loc_ is saved because the expression is evaluated after the passes have moved on. Inside
        // a data section this is still the program address, not the next cell.
        assertions_.push_back({li, ops[0], message, loc_});
        return;
    }
    // An unknown directive inside a section is reported here as misplaced, before its name is
    // looked at.
    if (d != QLatin1String(".equ") && RefusedInSection(li, d))
        return;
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
        // ValueNow is needed because the addresses of everything below depend on the result, so it
        // cannot wait for labels defined later.
        if (!needs(1, 1, ".org ADDRESS") || !ValueNow(li, ops[0], QStringLiteral(".org"), &v))
            return;
        if (v < 0 || v >= kImageWords) {
            Error(li, QStringLiteral(".org %1 is outside program memory 0x00000..0x3FFFF")
                          .arg(Address(v)));
            return;
        }
        loc_ = v;
        // Replaces the address PassOne noted before the move, so the listing shows the target.
        lines_[li].address = v;
    } else if (d == QLatin1String(".dw")) {
        // One word per operand is all that placement needs; the values are left for pass two and
        // may name later labels.
        if (needs(1, INT_MAX, ".dw value, ..."))
            Add(li, Kind::Dw, ops.size(), ops);
    } else if (d == QLatin1String(".db") || d == QLatin1String(".ascii") ||
               d == QLatin1String(".asciz")) {
        const Kind kind = d == QLatin1String(".db")      ? Kind::Db
                          : d == QLatin1String(".ascii") ? Kind::Ascii
                                                         : Kind::Asciz;
        if (!needs(1, INT_MAX,
                   d == QLatin1String(".db") ? ".db value or string, ..." : "one or more strings"))
            return;
        const qint64 bytes = ByteCount(li, ops, kind);
        // Bytes are packed two to a word and rounded up, so 5 bytes take 3 words and the next
        // statement starts on a fresh word. A count of -1 has been reported already.
        if (bytes >= 0)
            Add(li, kind, (bytes + 1) / 2, ops);
    } else if (d == QLatin1String(".fill")) {
        qint64 count;
        // Only the count decides placement. The optional value stays in ops as text, and a count
        // of 0 gives a statement without words.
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
        // Rounds up to a multiple of n, which need not be a power of two: with n = 8, 0x105
        // becomes 0x108 and 0x108 stays. The range check above also rules out division by zero.
        // Words skipped belong to no statement.
        const qint64 next = (loc_ + n - 1) / n * n;
        if (next > kImageWords) {
            Error(li, QStringLiteral(".align %1 moves past the end of program memory").arg(n));
            return;
        }
        loc_ = next;
    } else if (d == QLatin1String(".reserve")) {
        // The size is 0, so loc_ does not move; START and COUNT are kept as text for later.
        if (needs(2, 2, ".reserve START, COUNT"))
            Add(li, Kind::Reserve, 0, ops);
    } else {
        Error(li, QStringLiteral("unknown directive '%1'").arg(d));
    }
}

} // namespace kv9asm::detail
