/*
 * Turns machine words back into assembly text. DisassembleImage walks a word image and hands each
 * word, along with the one after it, to DisassembleInstruction, which classifies the first word
 * and reports how many words it used. That length decides where the next line begins. The operands
 * come from pattern strings, split once and shared by later calls, and each pattern is filled from
 * the bit fields of the instruction. FormatLine lays out one finished line with address, words and
 * text in columns.
 */
#include "Disassembler.h"

#include "Krt2480Isa.h"
#include "Syntax.h"

#include <array>

namespace kv9asm {

using krt2480::Form;
using krt2480::InsnInfo;
using krt2480::Op;

namespace {

void AppendHex(QString& out, uint32_t value, int digits)
{
    out += QLatin1String("0x");
    AppendHexDigits(out, value, digits);
}

QString DataWord(uint16_t w)
{
    QString text = QStringLiteral(".dw ");
    AppendHex(text, w, 4);
    return text;
}

// The operand patterns of every instruction ("A", "r", "#k", "TABPTRL", ...), split once.
const std::array<QStringList, size_t(Op::Count)>& Patterns()
{
    // Built on the first call and indexed by Op. Entry 0 stays an empty list, and so does an
    // instruction without operands: splitting an empty string would give one empty pattern, and
    // with it a stray space after the mnemonic.
    static const std::array<QStringList, size_t(Op::Count)> patterns = [] {
        std::array<QStringList, size_t(Op::Count)> all;
        for (size_t i = 1; i < all.size(); ++i) {
            const QString text = QString::fromLatin1(krt2480::Info(Op(i)).operands);
            if (!text.isEmpty())
                all[i] = text.split(QLatin1Char(','));
        }
        return all;
    }();
    return patterns;
}

// Jump or call target of the instruction `info` at `addr`, from the word and the second word.
uint32_t TargetOf(const InsnInfo& info, uint32_t addr, uint16_t w, uint16_t w2)
{
    // The long form joins its high field to the second word: a field of 1 with w2 = 0x2345 gives
    // 0x12345. The conditional and page forms also depend on addr, so a wrong address gives a
    // wrong target.
    switch (info.form) {
    case Form::LongTarget: return uint32_t(krt2480::FieldHi(w)) << 16 | w2;
    case Form::KTarget:
    case Form::RTarget:
    case Form::RBTarget: return krt2480::ConditionalTarget(addr, w2);
    case Form::Abs: return uint32_t(krt2480::FieldAbs(w));
    case Form::Pgofs: return krt2480::PageTarget(addr, w);
    default: return 0;
    }
}

// One operand of the pattern, in the syntax the assembler reads back.
void AppendOperand(QString& out, const QString& pattern, const InsnInfo& info, uint32_t addr,
                   uint16_t w, uint16_t w2)
{
    if (pattern == QLatin1String("r")) {
        AppendHex(out, uint32_t(krt2480::FieldR(w)), 2);
    } else if (pattern == QLatin1String("#k")) {
        out += QLatin1Char('#');
        AppendHex(out, uint32_t(krt2480::FieldK(w)), 2);
    } else if (pattern == QLatin1String("b")) {
        out += QLatin1Char(char('0' + krt2480::FieldB(w)));
    } else if (pattern == QLatin1String("t")) {
        AppendHex(out, uint32_t(krt2480::FieldT(w)), 2);
    } else if (pattern == QLatin1String("target")) {
        AppendHex(out, TargetOf(info, addr, w, w2), info.form == Form::Abs ? 3 : 5);
    } else {
        out += pattern; // "A", "+", "-" and the register keywords print as they are written
    }
}

} // namespace

QString DisassembleInstruction(uint32_t addr, uint16_t w, uint16_t w2, int* length)
{
    const Op op = krt2480::Classify(w);
    if (op == Op::Unknown) {
        if (length)
            *length = 1;
        return DataWord(w);
    }
    const InsnInfo& info = krt2480::Info(op);
    if (length)
        *length = info.words;

    QString text = QString::fromLatin1(info.mnemonic);
    // MOV r,t with r below 0x20 would read back as MOV t,r; the explicit form keeps the word.
    if (op == Op::MOV_R_T && krt2480::FieldR(w) < 0x20)
        text += QLatin1String(".RT");

    const QStringList& patterns = Patterns()[size_t(op)];
    for (int i = 0; i < patterns.size(); ++i) {
        // A space precedes the first operand and a comma each later one, so an instruction without
        // operands ends at its mnemonic.
        text += i ? QLatin1Char(',') : QLatin1Char(' ');
        AppendOperand(text, patterns[i], info, addr, w, w2);
    }
    return text;
}

std::vector<DisassembledLine> DisassembleImage(const std::vector<uint16_t>& words, uint32_t from,
                                               qint64 count)
{
    std::vector<DisassembledLine> lines;
    // Wider than the 32-bit addresses, so that stepping past the highest one cannot wrap to 0 and
    // restart the walk. A start beyond the image yields no lines.
    uint64_t addr = from;
    while (addr < words.size() && (count < 0 || qint64(lines.size()) < count)) {
        DisassembledLine line;
        line.address = uint32_t(addr);
        line.words[0] = words[addr];
        const bool haveSecond = addr + 1 < words.size();
        line.words[1] = haveSecond ? words[addr + 1] : 0;
        line.text =
            DisassembleInstruction(line.address, line.words[0], line.words[1], &line.length);
        if (line.length == 2 && !haveSecond) {
            // The image ends inside the instruction: keep the lone word as data.
            line.length = 1;
            line.text = DataWord(line.words[0]);
        }
        // The second word was only looked at; it belongs to the next line and must not show up in
        // this one.
        if (line.length == 1)
            line.words[1] = 0;
        addr += uint64_t(line.length);
        lines.push_back(std::move(line));
    }
    return lines;
}

QString FormatLine(const DisassembledLine& line)
{
    QString out;
    out.reserve(kTextColumn + line.text.size());
    AppendHexDigits(out, line.address, 5);
    out += QLatin1String(": ");
    AppendHexDigits(out, line.words[0], 4);
    if (line.length == 2) {
        out += QLatin1Char(' ');
        AppendHexDigits(out, line.words[1], 4);
    }
    while (out.size() < kTextColumn)
        out += QLatin1Char(' ');
    out += line.text;
    return out;
}

} // namespace kv9asm
