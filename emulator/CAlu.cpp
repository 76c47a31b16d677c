// The arithmetic unit is a few integer operations per instruction; all of it
// lives in the header so that the executor inlines it, but for the flag
// tables of the CPU's byte operations, made here at compile time.
#include "CAlu.h"

namespace {

// The packed flags (STATUS order: C, DC, Z, OV, SLE, SGE) of Add() and
// Subtract() on bytes a, b and carry or borrow c, worked out by the compiler:
// the tables are constants of the program and cost its start nothing. The
// tests hold them to Add() and Subtract() for every operand.
constexpr int32_t SignedByteOf(int32_t x)
{
    return (x & 0x80) ? (x & 0xFF) - 0x100 : (x & 0xFF);
}

constexpr uint8_t Pack(bool c, bool dc, bool z, bool ov, bool sle, bool sge)
{
    return uint8_t(int(c) | int(dc) << 1 | int(z) << 2 | int(ov) << 3 | int(sle) << 4 |
                   int(sge) << 5);
}

constexpr uint8_t AddFlags(int32_t a, int32_t b, int32_t c)
{
    const int32_t low = (c & 0x0F) + (b & 0x0F) + (a & 0x0F);
    const int32_t sum = (c & 0xFF) + (b & 0xFF) + (a & 0xFF);
    const int32_t sum8 = SignedByteOf(c) + SignedByteOf(a) + SignedByteOf(b);
    return Pack(sum >= 0x100, low >= 0x10, (sum & 0xFF) == 0, sum8 < -128 || sum8 > 127, sum8 <= 0,
                sum8 >= 0);
}

constexpr uint8_t SubtractFlags(int32_t a, int32_t b, int32_t c)
{
    if (c != 0) {
        const int32_t addend = int32_t((~(uint32_t(b) + uint32_t(c))) & 0xFF) + 1;
        const uint8_t flags = AddFlags(a, addend, 0);
        if (a != b)
            return flags;
        return uint8_t((flags & 0x07) | Pack(false, false, false, false, true, false));
    }
    const int32_t x = a & 0xFF, y = b & 0xFF;
    const bool xNeg = x & 0x80, yNeg = y & 0x80;
    const bool ov =
        (!xNeg && yNeg && (x & 0x7F) >= (y & 0x7F)) || (xNeg && !yNeg && (x & 0x7F) < (y & 0x7F));
    const int32_t sx = SignedByteOf(x), sy = SignedByteOf(y);
    return Pack(x >= y, (x & 0x0F) >= (y & 0x0F), x == y, ov, sx <= sy, sx >= sy);
}

} // namespace

constexpr CAlu::FlagTables::FlagTables() : add(), subtract()
{
    for (int32_t c = 0; c <= 1; ++c)
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t b = 0; b < 256; ++b) {
                add[TableIndex(a, b, c)] = AddFlags(a, b, c);
                subtract[TableIndex(a, b, c)] = SubtractFlags(a, b, c);
            }
}

const CAlu::FlagTables& CAlu::FlagTables::Get()
{
    static constexpr FlagTables tables;
    return tables;
}
