// The KRT2480 instruction set as one table.
//
// The assembler, the disassembler and the CPU's decoder all classify words
// through this file, so the three can never disagree about what a word is.
#pragma once

#include <cstdint>

namespace krt2480 {

// One entry per instruction (not per word: TBLRD r,+ and TBLRD r,- are
// separate entries because their operand text differs).
enum class Op : uint8_t {
    Unknown,
    NOP,
    WDTRST,
    SLEEP,
    RET,
    RETI,
    LJMP,
    LCALL,
    RRD,
    OR_A_R,
    OR_R_A,
    AND_A_R,
    AND_R_A,
    XOR_A_R,
    XOR_R_A,
    CPL_A_R,
    CPL_R,
    RRC_A_R,
    RRC_R,
    RLC_A_R,
    RLC_R,
    SWAP_A_R,
    SWAP_R,
    ADD_A_R,
    ADD_R_A,
    ADDC_A_R,
    ADDC_R_A,
    DADDC_A_R,
    DADDC_R_A,
    SUB_A_R,
    SUB_R_A,
    SUBB_A_R,
    SUBB_R_A,
    DSUBB_A_R,
    DSUBB_R_A,
    INC_A_R,
    INC_R,
    DEC_A_R,
    DEC_R,
    MOV_A_R,
    MOV_R_A,
    SHRC_A_R,
    SHLC_A_R,
    CLR_R,
    TST_R,
    MOVLN_R_A,
    REPEAT_R,
    MOVHN_R_A,
    MOVLN_A_R,
    MOVHN_A_R,
    TBLRD,
    TBLRD_INC,
    TBLRD_DEC,
    TBLRDA,
    TCALL,
    MOV_TABPTRL_K,
    MOV_TABPTRM_K,
    MOV_TABPTRH_K,
    MOV_BSR0_K,
    OR_A_K,
    AND_A_K,
    XOR_A_K,
    JGE_A_K,
    JLE_A_K,
    JEQ_A_K,
    ADD_A_K,
    ADDC_A_K,
    SUB_A_K,
    SUBB_A_K,
    MOV_A_K,
    RLD,
    DJNZ_A_R,
    DJNZ_R,
    XCHL,
    XCHH,
    XCH,
    JGE_A_R,
    JLE_A_R,
    JEQ_A_R,
    JBC,
    JBS,
    BCLR,
    BSET,
    BTGL,
    MOV_T_R,
    MOV_R_T,
    JMP,
    CALL,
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
};

// The table entry of an instruction (Op::Unknown gives an entry with an
// empty mnemonic).
const InsnInfo& Info(Op op);

// Classify a first word in the decode order of the chip: exact words, long
// jumps, the high-byte instructions 0x01..0x57, TBLRD, the bit instructions,
// TCALL, then the top-three-bit group. Words that match nothing are Unknown.
Op Classify(uint16_t word);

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
