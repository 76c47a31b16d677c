// The arithmetic unit is a few integer operations per instruction; all of it
// lives in the header so that the executor inlines it, but for the flag
// tables of the CPU's byte operations, made here once.
#include "CAlu.h"

CAlu::FlagTables::FlagTables()
{
    CAlu alu;
    for (int32_t c = 0; c <= 1; ++c)
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t b = 0; b < 256; ++b) {
                alu.Add(a, b, c);
                add[TableIndex(a, b, c)] = uint8_t(alu.StatusBits());
                alu.Subtract(a, b, c);
                subtract[TableIndex(a, b, c)] = uint8_t(alu.StatusBits());
            }
}

const CAlu::FlagTables& CAlu::FlagTables::Get()
{
    static const FlagTables tables;
    return tables;
}
