// The arithmetic unit: the inputs, result and flags of the last operation.
//
// The CPU fills the inputs, calls one operation, copies the flags it needs
// into STATUS and reads the result.
#pragma once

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
    int32_t Add(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        Add();
        return result;
    }
    int32_t Subtract(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        Subtract();
        return result;
    }
    int32_t DecimalAdd(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        DecimalAdd();
        return result;
    }
    int32_t DecimalSubtract(int32_t a, int32_t b, int32_t c)
    {
        Load(a, b, c);
        DecimalSubtract();
        return result;
    }

    // The six arithmetic flags in STATUS bit order: C, DC, Z, OV, SLE, SGE.
    int32_t StatusBits() const { return C | DC << 1 | Z << 2 | OV << 3 | SLE << 4 | SGE << 5; }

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
    void Load(int32_t a, int32_t b, int32_t c)
    {
        operandA = a;
        operandB = b;
        carryIn = c;
    }
};
