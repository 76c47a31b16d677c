// The KRT2480 instruction set as one table.
//
// The assembler, the disassembler and the CPU's decoder all classify words
// through this file, so the three can never disagree about what a word is.
#pragma once

#include <cstddef>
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

namespace detail {

// clang-format off
// The opcode map, in the order of Op. Columns: op, mnemonic, operands,
// base word, fixed-bit mask, operand form, words, cycles.
inline constexpr InsnInfo kTable[] = {
    {Op::Unknown,       "",       "",            0x0000, 0x0000, Form::None,       1, 1},
    {Op::NOP,           "NOP",    "",            0x0000, 0xFFFF, Form::None,       1, 1},
    {Op::WDTRST,        "WDTRST", "",            0x0001, 0xFFFF, Form::None,       1, 1},
    {Op::SLEEP,         "SLEEP",  "",            0x0002, 0xFFFF, Form::None,       1, 1},
    {Op::RET,           "RET",    "",            0x2BFE, 0xFFFF, Form::None,       1, 1},
    {Op::RETI,          "RETI",   "",            0x2BFF, 0xFFFF, Form::None,       1, 1},
    {Op::LJMP,          "LJMP",   "target",      0x0020, 0xFFF0, Form::LongTarget, 2, 2},
    {Op::LCALL,         "LCALL",  "target",      0x0030, 0xFFF0, Form::LongTarget, 2, 2},
    {Op::RRD,           "RRD",    "r",           0x0100, 0xFF00, Form::R,          1, 1},
    {Op::OR_A_R,        "OR",     "A,r",         0x0200, 0xFF00, Form::R,          1, 1},
    {Op::OR_R_A,        "OR",     "r,A",         0x0300, 0xFF00, Form::R,          1, 1},
    {Op::AND_A_R,       "AND",    "A,r",         0x0400, 0xFF00, Form::R,          1, 1},
    {Op::AND_R_A,       "AND",    "r,A",         0x0500, 0xFF00, Form::R,          1, 1},
    {Op::XOR_A_R,       "XOR",    "A,r",         0x0600, 0xFF00, Form::R,          1, 1},
    {Op::XOR_R_A,       "XOR",    "r,A",         0x0700, 0xFF00, Form::R,          1, 1},
    {Op::CPL_A_R,       "CPL",    "A,r",         0x0800, 0xFF00, Form::R,          1, 1},
    {Op::CPL_R,         "CPL",    "r",           0x0900, 0xFF00, Form::R,          1, 1},
    {Op::RRC_A_R,       "RRC",    "A,r",         0x0A00, 0xFF00, Form::R,          1, 1},
    {Op::RRC_R,         "RRC",    "r",           0x0B00, 0xFF00, Form::R,          1, 1},
    {Op::RLC_A_R,       "RLC",    "A,r",         0x0C00, 0xFF00, Form::R,          1, 1},
    {Op::RLC_R,         "RLC",    "r",           0x0D00, 0xFF00, Form::R,          1, 1},
    {Op::SWAP_A_R,      "SWAP",   "A,r",         0x0E00, 0xFF00, Form::R,          1, 1},
    {Op::SWAP_R,        "SWAP",   "r",           0x0F00, 0xFF00, Form::R,          1, 1},
    {Op::ADD_A_R,       "ADD",    "A,r",         0x1000, 0xFF00, Form::R,          1, 1},
    {Op::ADD_R_A,       "ADD",    "r,A",         0x1100, 0xFF00, Form::R,          1, 1},
    {Op::ADDC_A_R,      "ADDC",   "A,r",         0x1200, 0xFF00, Form::R,          1, 1},
    {Op::ADDC_R_A,      "ADDC",   "r,A",         0x1300, 0xFF00, Form::R,          1, 1},
    {Op::DADDC_A_R,     "DADDC",  "A,r",         0x1400, 0xFF00, Form::R,          1, 1},
    {Op::DADDC_R_A,     "DADDC",  "r,A",         0x1500, 0xFF00, Form::R,          1, 1},
    {Op::SUB_A_R,       "SUB",    "A,r",         0x1600, 0xFF00, Form::R,          1, 1},
    {Op::SUB_R_A,       "SUB",    "r,A",         0x1700, 0xFF00, Form::R,          1, 1},
    {Op::SUBB_A_R,      "SUBB",   "A,r",         0x1800, 0xFF00, Form::R,          1, 1},
    {Op::SUBB_R_A,      "SUBB",   "r,A",         0x1900, 0xFF00, Form::R,          1, 1},
    {Op::DSUBB_A_R,     "DSUBB",  "A,r",         0x1A00, 0xFF00, Form::R,          1, 1},
    {Op::DSUBB_R_A,     "DSUBB",  "r,A",         0x1B00, 0xFF00, Form::R,          1, 1},
    {Op::INC_A_R,       "INC",    "A,r",         0x1C00, 0xFF00, Form::R,          1, 1},
    {Op::INC_R,         "INC",    "r",           0x1D00, 0xFF00, Form::R,          1, 1},
    {Op::DEC_A_R,       "DEC",    "A,r",         0x1E00, 0xFF00, Form::R,          1, 1},
    {Op::DEC_R,         "DEC",    "r",           0x1F00, 0xFF00, Form::R,          1, 1},
    {Op::MOV_A_R,       "MOV",    "A,r",         0x2000, 0xFF00, Form::R,          1, 1},
    {Op::MOV_R_A,       "MOV",    "r,A",         0x2100, 0xFF00, Form::R,          1, 1},
    {Op::SHRC_A_R,      "SHRC",   "A,r",         0x2200, 0xFF00, Form::R,          1, 1},
    {Op::SHLC_A_R,      "SHLC",   "A,r",         0x2300, 0xFF00, Form::R,          1, 1},
    {Op::CLR_R,         "CLR",    "r",           0x2400, 0xFF00, Form::R,          1, 1},
    {Op::TST_R,         "TST",    "r",           0x2500, 0xFF00, Form::R,          1, 1},
    {Op::MOVLN_R_A,     "MOVLN",  "r,A",         0x2600, 0xFF00, Form::R,          1, 1},
    {Op::REPEAT_R,      "REPEAT", "r",           0x2700, 0xFF00, Form::R,          1, 1},
    {Op::MOVHN_R_A,     "MOVHN",  "r,A",         0x2800, 0xFF00, Form::R,          1, 1},
    {Op::MOVLN_A_R,     "MOVLN",  "A,r",         0x2900, 0xFF00, Form::R,          1, 1},
    {Op::MOVHN_A_R,     "MOVHN",  "A,r",         0x2A00, 0xFF00, Form::R,          1, 1},
    {Op::TBLRD,         "TBLRD",  "r",           0x2C00, 0xFF00, Form::R,          1, 2},
    {Op::TBLRD_INC,     "TBLRD",  "r,+",         0x2D00, 0xFF00, Form::R,          1, 2},
    {Op::TBLRD_DEC,     "TBLRD",  "r,-",         0x2E00, 0xFF00, Form::R,          1, 2},
    {Op::TBLRDA,        "TBLRDA", "r",           0x2F00, 0xFF00, Form::R,          1, 2},
    {Op::TCALL,         "TCALL",  "target",      0x3000, 0xF000, Form::Abs,        1, 1},
    {Op::MOV_TABPTRL_K, "MOV",    "TABPTRL,#k",  0x4000, 0xFF00, Form::K,          1, 1},
    {Op::MOV_TABPTRM_K, "MOV",    "TABPTRM,#k",  0x4100, 0xFF00, Form::K,          1, 1},
    {Op::MOV_TABPTRH_K, "MOV",    "TABPTRH,#k",  0x4200, 0xFF00, Form::K,          1, 1},
    {Op::MOV_BSR0_K,    "MOV",    "BSR0,#k",     0x4300, 0xFF00, Form::K,          1, 1},
    {Op::OR_A_K,        "OR",     "A,#k",        0x4400, 0xFF00, Form::K,          1, 1},
    {Op::AND_A_K,       "AND",    "A,#k",        0x4500, 0xFF00, Form::K,          1, 1},
    {Op::XOR_A_K,       "XOR",    "A,#k",        0x4600, 0xFF00, Form::K,          1, 1},
    {Op::JGE_A_K,       "JGE",    "A,#k,target", 0x4700, 0xFF00, Form::KTarget,    2, 2},
    {Op::JLE_A_K,       "JLE",    "A,#k,target", 0x4800, 0xFF00, Form::KTarget,    2, 2},
    {Op::JEQ_A_K,       "JEQ",    "A,#k,target", 0x4900, 0xFF00, Form::KTarget,    2, 2},
    {Op::ADD_A_K,       "ADD",    "A,#k",        0x4A00, 0xFF00, Form::K,          1, 1},
    {Op::ADDC_A_K,      "ADDC",   "A,#k",        0x4B00, 0xFF00, Form::K,          1, 1},
    {Op::SUB_A_K,       "SUB",    "A,#k",        0x4C00, 0xFF00, Form::K,          1, 1},
    {Op::SUBB_A_K,      "SUBB",   "A,#k",        0x4D00, 0xFF00, Form::K,          1, 1},
    {Op::MOV_A_K,       "MOV",    "A,#k",        0x4E00, 0xFF00, Form::K,          1, 1},
    {Op::RLD,           "RLD",    "r",           0x4F00, 0xFF00, Form::R,          1, 1},
    {Op::DJNZ_A_R,      "DJNZ",   "A,r,target",  0x5000, 0xFF00, Form::RTarget,    2, 2},
    {Op::DJNZ_R,        "DJNZ",   "r,target",    0x5100, 0xFF00, Form::RTarget,    2, 2},
    {Op::XCHL,          "XCHL",   "r",           0x5200, 0xFF00, Form::R,          1, 1},
    {Op::XCHH,          "XCHH",   "r",           0x5300, 0xFF00, Form::R,          1, 1},
    {Op::XCH,           "XCH",    "r",           0x5400, 0xFF00, Form::R,          1, 1},
    {Op::JGE_A_R,       "JGE",    "A,r,target",  0x5500, 0xFF00, Form::RTarget,    2, 2},
    {Op::JLE_A_R,       "JLE",    "A,r,target",  0x5600, 0xFF00, Form::RTarget,    2, 2},
    {Op::JEQ_A_R,       "JEQ",    "A,r,target",  0x5700, 0xFF00, Form::RTarget,    2, 2},
    {Op::JBC,           "JBC",    "r,b,target",  0x5800, 0xF800, Form::RBTarget,   2, 2},
    {Op::JBS,           "JBS",    "r,b,target",  0x6000, 0xF800, Form::RBTarget,   2, 2},
    {Op::BCLR,          "BCLR",   "r,b",         0x6800, 0xF800, Form::RB,         1, 1},
    {Op::BSET,          "BSET",   "r,b",         0x7000, 0xF800, Form::RB,         1, 1},
    {Op::BTGL,          "BTGL",   "r,b",         0x7800, 0xF800, Form::RB,         1, 1},
    {Op::MOV_T_R,       "MOV",    "t,r",         0x8000, 0xE000, Form::TR,         1, 1},
    {Op::MOV_R_T,       "MOV",    "r,t",         0xA000, 0xE000, Form::TR,         1, 1},
    {Op::JMP,           "JMP",    "target",      0xC000, 0xE000, Form::Pgofs,      1, 1},
    {Op::CALL,          "CALL",   "target",      0xE000, 0xE000, Form::Pgofs,      1, 1},
};
// clang-format on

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
