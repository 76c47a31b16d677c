#include "Disassembler.h"

#include "Krt2480Isa.h"

namespace kv9asm {

using krt2480::Form;
using krt2480::InsnInfo;
using krt2480::Op;

namespace {

// Upper-case hex digits, at least `digits` of them.
QString Digits(uint32_t value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString Hex(uint32_t value, int digits)
{
    return QStringLiteral("0x") + Digits(value, digits);
}

QString DataWord(uint16_t w)
{
    return QStringLiteral(".dw ") + Hex(w, 4);
}

// Jump or call target of the instruction `info` at `addr`, from the word and the second word.
uint32_t TargetOf(const InsnInfo& info, uint32_t addr, uint16_t w, uint16_t w2)
{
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

// Text of one operand of the pattern ("r", "#k", "A", "TABPTRL", ...).
QString OperandText(const QString& pattern, const InsnInfo& info, uint32_t addr, uint16_t w,
                    uint16_t w2)
{
    if (pattern == QLatin1String("r"))
        return Hex(uint32_t(krt2480::FieldR(w)), 2);
    if (pattern == QLatin1String("#k"))
        return QLatin1Char('#') + Hex(uint32_t(krt2480::FieldK(w)), 2);
    if (pattern == QLatin1String("b"))
        return QString::number(krt2480::FieldB(w));
    if (pattern == QLatin1String("t"))
        return Hex(uint32_t(krt2480::FieldT(w)), 2);
    if (pattern == QLatin1String("target")) {
        const int digits = info.form == Form::Abs ? 3 : 5;
        return Hex(TargetOf(info, addr, w, w2), digits);
    }
    return pattern; // "A", "+", "-" and the register keywords print as they are written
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
    // MOV r,t with r below 0x20 reads back as MOV t,r; the explicit form keeps the word.
    if (op == Op::MOV_R_T && krt2480::FieldR(w) < 0x20)
        text += QStringLiteral(".RT");

    const QString operands = QString::fromLatin1(info.operands);
    if (operands.isEmpty())
        return text;
    const QStringList patterns = operands.split(QLatin1Char(','));
    text += QLatin1Char(' ');
    for (int i = 0; i < patterns.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += OperandText(patterns[i], info, addr, w, w2);
    }
    return text;
}

std::vector<DisassembledLine> DisassembleImage(const std::vector<uint16_t>& words, uint32_t from,
                                               qint64 count)
{
    std::vector<DisassembledLine> lines;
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
        if (line.length == 1)
            line.words[1] = 0;
        addr += line.length;
        lines.push_back(std::move(line));
    }
    return lines;
}

QString FormatLine(const DisassembledLine& line)
{
    QString words = Digits(line.words[0], 4);
    if (line.length == 2)
        words += QLatin1Char(' ') + Digits(line.words[1], 4);
    return Digits(line.address, 5) + QStringLiteral(": ") + words.leftJustified(9) +
           QStringLiteral("  ") + line.text;
}

} // namespace kv9asm
