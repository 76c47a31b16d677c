/*
 * Turns a 16-bit instruction word into its Op. At compile time the opcode table is checked for
 * size and order, then expanded into a map with one entry per high byte. Classify settles high
 * bytes 0x00 and 0x2B by comparing the word itself and takes the other words from the map.
 */
#include "Krt2480Isa.h"

#include <array>
#include <cstddef>

namespace krt2480 {

namespace {

using detail::kTable;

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
        // These rows also fix bits of the low byte, which a map indexed by the high byte cannot
        // express.
        if (row.op == Op::Unknown || row.mask == 0xFFFF || row.mask == 0xFFF0)
            continue;
        const int fixedHigh = row.mask >> 8; // 0xFF, 0xF8, 0xF0 or 0xE0
        // A mask of 0xF800 gives fixedHigh 0xF8, so its row fills the 8 entries that differ only
        // in bits 2..0.
        for (int hb = 0; hb < 256; ++hb)
            if ((hb & fixedHigh) == (row.base >> 8))
                map[hb] = row.op;
    }
    return map;
}

constexpr std::array<Op, 256> kHighByteMap = BuildHighByteMap();

} // namespace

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
        // Matches 0x0020 to 0x002F; the low four bits are operand.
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
    static_assert(!HighByteDecides(0x00) && !HighByteDecides(0x2B), "decided above");
    return kHighByteMap[high];
}

} // namespace krt2480
