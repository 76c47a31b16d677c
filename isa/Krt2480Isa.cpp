#include "Krt2480Isa.h"

#include <array>
#include <cstddef>

namespace krt2480 {

namespace {

// clang-format off
// The opcode map, in the order of Op. Columns: op, mnemonic, operands,
// base word, fixed-bit mask, operand form, words, cycles.
constexpr InsnInfo kTable[] = {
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

static_assert(sizeof(kTable) / sizeof(kTable[0]) == std::size_t(Op::Count),
              "the opcode table must have one row per Op, in Op order");

constexpr bool TableInOpOrder()
{
    for (std::size_t i = 0; i < std::size_t(Op::Count); ++i)
        if (std::size_t(kTable[i].op) != i)
            return false;
    return true;
}
static_assert(TableInOpOrder(), "opcode table rows out of Op order");

// Instruction of each high byte for steps 3 to 7 of the decode order
// (high bytes 0x00 and 0x2B are decided by their exact words first).
constexpr std::array<Op, 256> BuildHighByteMap()
{
    std::array<Op, 256> map{};
    for (auto& m : map)
        m = Op::Unknown;
    for (const InsnInfo& row : kTable) {
        if (row.op == Op::Unknown || row.mask == 0xFFFF || row.mask == 0xFFF0)
            continue;
        const int fixedHigh = row.mask >> 8; // 0xFF, 0xF8, 0xF0 or 0xE0
        for (int hb = 0; hb < 256; ++hb)
            if ((hb & fixedHigh) == (row.base >> 8))
                map[hb] = row.op;
    }
    return map;
}

constexpr std::array<Op, 256> kHighByteMap = BuildHighByteMap();

} // namespace

const InsnInfo& Info(Op op)
{
    const auto i = std::size_t(op);
    return i < std::size_t(Op::Count) ? kTable[i] : kTable[0];
}

Op Classify(uint16_t word)
{
    const int high = word >> 8;
    if (high == 0x00) {
        switch (word) {
        case 0x0000: return Op::NOP;
        case 0x0001: return Op::WDTRST;
        case 0x0002: return Op::SLEEP;
        default: break;
        }
        if ((word >> 4) == 0x002)
            return Op::LJMP;
        if ((word >> 4) == 0x003)
            return Op::LCALL;
        return Op::Unknown;
    }
    if (high == 0x2B) {
        if (word == 0x2BFE)
            return Op::RET;
        if (word == 0x2BFF)
            return Op::RETI;
        return Op::Unknown;
    }
    return kHighByteMap[high];
}

} // namespace krt2480
