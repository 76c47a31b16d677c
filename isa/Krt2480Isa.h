// The KRT2480 instruction set as one table, made from the instruction list
// (Krt2480Instructions.inc).
//
// The assembler, the disassembler and the CPU's decoder all classify words
// through this file, so the three can never disagree about what a word is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krt2480 {

// One entry per instruction (not per word: TBLRD r,+ and TBLRD r,- are
// separate entries because their operand text differs), in the order of the
// list in Krt2480Instructions.inc; Unknown first, Count last.
enum class Op : uint8_t {
    Unknown,
#define KRT2480_INSTRUCTION(name, mnemonic, operands, base, mask, form, words, cycles, flow) name,
#include "Krt2480Instructions.inc"
#undef KRT2480_INSTRUCTION
    Count
};

// How the operand fields sit in the word (and in the second word).
enum class Form : uint8_t {
    None,       // no operand field
    LongTarget, // hi in bits 3..0, w2: target = hi << 16 | w2
    R,          // r in bits 7..0
    K,          // k in bits 7..0
    KTarget,    // k in bits 7..0, w2: target in the successor's 64K half
    RTarget,    // r in bits 7..0, w2: target as KTarget
    RB,         // b in bits 10..8, r in bits 7..0
    RBTarget,   // b, r, and w2 as KTarget
    TR,         // t in bits 12..8, r in bits 7..0
    Abs,        // abs in bits 11..0
    Pgofs,      // pgofs in bits 12..0: target inside the instruction's page
};

// How an instruction leaves itself.
enum class Flow : uint8_t {
    Advance,  // the CPU moves past its words first (AdvancePC, which honours REPEAT)
    Transfer, // it sets the program counter itself and consumes no repetition
};

struct InsnInfo
{
    Op op;
    const char* mnemonic; // upper case
    // Operand pattern, comma separated: "A", "#k", "r", "b", "t", "target",
    // "+", "-", or a literal register keyword ("TABPTRL", "BSR0", ...).
    const char* operands;
    uint16_t base; // the word with every operand field 0
    uint16_t mask; // bits fixed by the opcode
    Form form;
    uint8_t words;  // 1 or 2
    uint8_t cycles; // machine cycles
    Flow flow;
};

namespace detail {

// The opcode map, in the order of Op: Unknown's row, then one per row of the
// instruction list.
inline constexpr InsnInfo kTable[] = {
    {Op::Unknown, "", "", 0x0000, 0x0000, Form::None, 1, 1, Flow::Advance},
#define KRT2480_INSTRUCTION(name, mnemonic, operands, base, mask, form, words, cycles, flow)       \
    {Op::name, mnemonic, operands, base, mask, Form::form, words, cycles, Flow::flow},
#include "Krt2480Instructions.inc"
#undef KRT2480_INSTRUCTION
};

} // namespace detail

// The table entry of an instruction (Op::Unknown gives an entry with an
// empty mnemonic). Usable in constant expressions.
constexpr const InsnInfo& Info(Op op)
{
    const auto i = std::size_t(op);
    return i < std::size_t(Op::Count) ? detail::kTable[i] : detail::kTable[0];
}

// Classify a first word in the decode order of the chip: exact words, long
// jumps, the high-byte instructions 0x01..0x57, TBLRD, the bit instructions,
// TCALL, then the top-three-bit group. Words that match nothing are Unknown.
Op Classify(uint16_t word);
// True when the high byte alone decides Classify: every high byte but 0x00
// and 0x2B, whose exact words are decided one by one.
constexpr bool HighByteDecides(int high)
{
    return high != 0x00 && high != 0x2B;
}

// Operand fields of a word.
inline int FieldR(uint16_t w)
{
    return w & 0xFF;
}
inline int FieldK(uint16_t w)
{
    return w & 0xFF;
}
inline int FieldB(uint16_t w)
{
    return (w >> 8) & 0x07;
}
inline int FieldT(uint16_t w)
{
    return (w >> 8) & 0x1F;
}
inline int FieldHi(uint16_t w)
{
    return w & 0x0F;
}
inline int FieldAbs(uint16_t w)
{
    return w & 0x0FFF;
}
inline int FieldPgofs(uint16_t w)
{
    return w & 0x1FFF;
}

// Program addresses are 17 bits.
constexpr uint32_t kPcMask = 0x1FFFF;

// Jump target of a two-word conditional jump at address `addr` with second
// word `w2`: it stays in the 64K-word half of the instruction's successor.
inline uint32_t ConditionalTarget(uint32_t addr, uint16_t w2)
{
    return (((addr + 2) & kPcMask) & 0x10000) | w2;
}

// Jump target of JMP/CALL at `addr`: inside the 8192-word page of the
// instruction itself.
inline uint32_t PageTarget(uint32_t addr, uint16_t word)
{
    return ((addr & kPcMask) & ~uint32_t(0x1FFF)) | FieldPgofs(word);
}

} // namespace krt2480
