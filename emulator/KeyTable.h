// The calculator's keys: each key code 1..50 of the front panel with its
// name and its crossing on the key matrix, a strobe line (a PORTB bit) and a
// scan line (a PORTA bit). Code 35 is the ON key, which is not on the matrix;
// code 0 is no key.
#pragma once

#include <cstdint>

struct KeyTableEntry
{
    int32_t strobeRegister;
    int32_t strobeBit;
    int32_t scanRegister;
    int32_t scanBit;
    const char* name;
};

namespace keys {

constexpr int kFirstKey = 1;
constexpr int kLastKey = 50;
constexpr int kOnKey = 35;

// The entry of a key code 0..50; code 0 (and any code outside) gives the
// "Null" entry, whose lines are all 0.
const KeyTableEntry& Entry(int code);
// True for the 49 keys on the matrix.
bool IsMatrixKey(int code);
// The code of a key name (case-sensitive, as in the table), or -1.
int CodeOf(const char* name);

} // namespace keys
