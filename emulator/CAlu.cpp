#include "CAlu.h"

namespace {

// The low byte of x read as a two's-complement number -128..127.
int32_t SignedByte(int32_t x)
{
    return int32_t(int8_t(uint8_t(x & 0xFF)));
}

} // namespace

void CAlu::Add()
{
    const int32_t a = operandA, b = operandB, c = carryIn;
    const int32_t low = (c & 0x0F) + (b & 0x0F) + (a & 0x0F);
    const int32_t sum = (c & 0xFF) + (b & 0xFF) + (a & 0xFF);
    const int32_t sum8 = SignedByte(c) + SignedByte(a) + SignedByte(b);
    result = sum & 0xFF;
    C = sum >= 0x100;
    DC = low >= 0x10;
    Z = result == 0;
    OV = sum8 < -128 || sum8 > 127;
    SLE = sum8 <= 0;
    SGE = sum8 >= 0;
}

void CAlu::Subtract()
{
    const int32_t a = operandA, b = operandB, c = carryIn;
    // The subtrahend and the borrow become one two's complement addend
    // (1..0x100); an addend whose low byte is 0 adds nothing.
    operandB = int32_t((~(uint32_t(b) + uint32_t(c))) & 0xFF) + 1;
    carryIn = 0;
    Add();
    if (c != 0) {
        if (a == b) {
            OV = 0;
            SLE = 1;
            SGE = 0;
        }
        return;
    }
    // Without a borrow the flags are those of comparing the two bytes.
    const int32_t x = a & 0xFF, y = b & 0xFF;
    C = x >= y;
    DC = (x & 0x0F) >= (y & 0x0F);
    Z = x == y;
    const bool xNeg = x & 0x80, yNeg = y & 0x80;
    OV = (!xNeg && yNeg && (x & 0x7F) >= (y & 0x7F)) || (xNeg && !yNeg && (x & 0x7F) < (y & 0x7F));
    const int32_t sx = SignedByte(x), sy = SignedByte(y);
    SGE = sx >= sy;
    SLE = sx <= sy;
}

void CAlu::DecimalAdd()
{
    const int32_t a = operandA, b = operandB, c = carryIn;
    int32_t low = (c & 0x0F) + (b & 0x0F) + (a & 0x0F);
    int32_t high = ((c >> 4) & 0x0F) + ((b >> 4) & 0x0F) + ((a >> 4) & 0x0F);
    DC = low >= 10;
    if (DC)
        low = (low + 6) & 0x0F;
    high += DC;
    C = high >= 10;
    if (C)
        high = (high + 6) & 0x0F;
    result = ((high << 4) + low) & 0xFF;
    Z = result == 0;
}

void CAlu::DecimalSubtract()
{
    const int32_t a = operandA, b = operandB, c = carryIn;
    // Nine's or ten's complement of the subtrahend, by the borrow.
    const uint32_t complement = uint32_t(0) - uint32_t(b) - uint32_t(c & 1);
    int32_t low = (a & 0x0F) + int32_t(complement & 0x0F);
    int32_t high = ((a >> 4) & 0x0F) + int32_t((complement >> 4) & 0x0F);
    DC = low >= 16;
    if (DC)
        low &= 0x0F;
    high += DC;
    C = high >= 16;
    if (C)
        high &= 0x0F;
    // Subtracting nothing never borrows.
    const uint32_t subtrahend = uint32_t(b) + uint32_t(c);
    if ((subtrahend & 0xFF) == 0)
        C = 1;
    if ((subtrahend & 0x0F) == 0)
        DC = 1;
    if (!DC)
        low = (low - 6) & 0x0F;
    if (!C)
        high = (high - 6) & 0x0F;
    result = ((high << 4) + low) & 0xFF;
    Z = result == 0;
}
