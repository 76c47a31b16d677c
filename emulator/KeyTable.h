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

// The key codes by the names of the key table (KeyList.inc; "M+" is kMPlus, "x10" kX10,
// the digits kDigit0 .. kDigit9).
enum Code : int {
#define KV9_KEY(enumerator, code, name, strobe, scan) enumerator = code,
#include "KeyList.inc"
#undef KV9_KEY
};

constexpr int kFirstKey = kDigit0;
constexpr int kLastKey = kX10;
constexpr int kOnKey = kOn;

// The entry of a key code 0..50; code 0 (and any code outside) gives the
// "Null" entry, whose lines are all 0.
const KeyTableEntry& Entry(int code);
// True for the 49 keys on the matrix.
bool IsMatrixKey(int code);
// The code of a key name (case-sensitive, as in the table), or -1.
int CodeOf(const char* name);

} // namespace keys
