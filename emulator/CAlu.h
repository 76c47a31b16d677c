// The arithmetic unit: the inputs, result and flags of the last operation.
//
// The CPU fills the inputs, calls one operation, copies the flags it needs
// into STATUS and reads the result.
#pragma once

#include "CompilerHints.h"

#include <cstdint>

class CAlu
{
public:
    CAlu() = default;
    virtual ~CAlu() = default;

    // Binary addition of operandA, operandB and carryIn.
    void Add();
    // operandA - operandB - carryIn (the borrow); C = 1 means no borrow.
    void Subtract();
    // Two BCD digits: operandA + operandB + carryIn.
    void DecimalAdd();
    // Two BCD digits: operandA - operandB - carryIn (the borrow).
    void DecimalSubtract();

    // Load the inputs and run one operation; returns the result.
    KRT_ALWAYS_INLINE int32_t Add(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        Add();
        return result;
    }
    KRT_ALWAYS_INLINE int32_t Subtract(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        Subtract();
        return result;
    }
    KRT_ALWAYS_INLINE int32_t DecimalAdd(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        DecimalAdd();
        return result;
    }
    KRT_ALWAYS_INLINE int32_t DecimalSubtract(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        DecimalSubtract();
        return result;
    }

    // Add(a, b, c) and Subtract(a, b, c) for the CPU's operands (bytes a
    // and b, carry or borrow c of 0 or 1): the same operands, result and
    // flags, the flags looked up in tables that Add() and Subtract() filled
    // once. The six flag fields follow only when someone asks
    // (UpdateFlagFields, StatusBits, CarryOut); the CPU reads them packed.
    KRT_ALWAYS_INLINE int32_t AddBytes(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        result = (a + b + c) & 0xFF;
        return SetPendingFlags(flagTables->add[TableIndex(a, b, c)]);
    }
    KRT_ALWAYS_INLINE int32_t SubtractBytes(int32_t a, int32_t b, int32_t c)
    {
        // As Subtract() leaves them: the two's complement addend, no carry.
        operandA = a;
        operandB = int32_t((~(uint32_t(b) + uint32_t(c))) & 0xFF) + 1;
        carryIn = 0;
        result = (a + operandB) & 0xFF;
        return SetPendingFlags(flagTables->subtract[TableIndex(a, b, c)]);
    }
    // Points this unit at the tables of AddBytes and SubtractBytes; the CPU
    // does it for its own.
    void UseFlagTables() { flagTables = &FlagTables::Get(); }
    // Brings C, DC, Z, OV, SLE and SGE up to date after AddBytes or
    // SubtractBytes.
    void UpdateFlagFields()
    {
        if (!flagsPending)
            return;
        C = pendingFlags & 1;
        DC = (pendingFlags >> 1) & 1;
        Z = (pendingFlags >> 2) & 1;
        OV = (pendingFlags >> 3) & 1;
        SLE = (pendingFlags >> 4) & 1;
        SGE = (pendingFlags >> 5) & 1;
        flagsPending = false;
    }

    // The six arithmetic flags in STATUS bit order: C, DC, Z, OV, SLE, SGE.
    KRT_ALWAYS_INLINE int32_t StatusBits() const
    {
        if (flagsPending)
            return pendingFlags;
        return C | DC << 1 | Z << 2 | OV << 3 | SLE << 4 | SGE << 5;
    }
    // C of the last operation.
    KRT_ALWAYS_INLINE int32_t CarryOut() const { return flagsPending ? pendingFlags & 1 : C; }

    int32_t carryIn = 0;
    int32_t operandB = 0;
    int32_t operandA = 0;
    int32_t result = 0;
    int32_t C = 0;
    int32_t DC = 0;
    int32_t Z = 0;
    int32_t OV = 0;
    int32_t SGE = 0;
    int32_t SLE = 0;

private:
    // The packed flags of Add() and Subtract() for every pair of bytes and
    // carry 0 or 1, constants made by the compiler.
    struct FlagTables
    {
        uint8_t add[2 * 256 * 256];
        uint8_t subtract[2 * 256 * 256];
        constexpr FlagTables();
        static const FlagTables& Get();
    };
    static constexpr int32_t TableIndex(int32_t a, int32_t b, int32_t c)
    {
        return (c & 1) << 16 | (a & 0xFF) << 8 | (b & 0xFF);
    }
    KRT_ALWAYS_INLINE int32_t SetPendingFlags(int32_t flags)
    {
        pendingFlags = flags;
        flagsPending = true;
        return result;
    }

    static int32_t SignedByte(int32_t x);
    void Load(int32_t a, int32_t b, int32_t c)
    {
        operandA = a;
        operandB = b;
        carryIn = c;
    }

    const FlagTables* flagTables = nullptr;
    int32_t pendingFlags = 0;
    bool flagsPending = false;
};

// The operations run once per arithmetic instruction, so they live here
// where the executor can inline them.

// The low byte of x read as a two's-complement number -128..127.
inline int32_t CAlu::SignedByte(int32_t x)
{
    return int32_t(int8_t(uint8_t(x & 0xFF)));
}

KRT_ALWAYS_INLINE void CAlu::Add()
{
    flagsPending = false; // every flag is set here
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

KRT_ALWAYS_INLINE void CAlu::Subtract()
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

KRT_ALWAYS_INLINE void CAlu::DecimalAdd()
{
    UpdateFlagFields(); // OV, SLE and SGE stay as they are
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

KRT_ALWAYS_INLINE void CAlu::DecimalSubtract()
{
    UpdateFlagFields(); // OV, SLE and SGE stay as they are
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
