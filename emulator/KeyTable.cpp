/*
 * Expands KeyList.inc into a constant table indexed by key code, and answers lookups by code or
 * name from it. A second expansion checks at compile time that codes match row positions, which
 * lets a code index the table directly.
 */
#include "KeyTable.h"

#include "CSFRRam.h"

#include <cstring>

namespace {

constexpr int32_t B = Reg::PORTB, A = Reg::PORTA;

constexpr int NONE = -1;

constexpr KeyTableEntry Row(int strobe, int scan, const char* name)
{
    // The strobe alone decides: with NONE there, the scan argument is ignored and all four line
    // fields are 0.
    return strobe == NONE ? KeyTableEntry{0, 0, 0, 0, name}
                          : KeyTableEntry{B, strobe, A, scan, name};
}

// Indexed by key code: strobe register, strobe bit, scan register, scan bit.
constexpr KeyTableEntry kKeyTable[keys::kLastKey + 1] = {
#define KV9_KEY(enumerator, code, name, strobe, scan) Row(strobe, scan, name),
#include "KeyList.inc"
#undef KV9_KEY
};

// Row k of the list is key code k.
constexpr bool InCodeOrder()
{
    int row = 0;
// Codes 0, 1, 3 would fail at the third row, where row is 2.
#define KV9_KEY(enumerator, code, name, strobe, scan)                                              \
    if (code != row++)                                                                             \
        return false;
#include "KeyList.inc"
#undef KV9_KEY
    return row == keys::kLastKey + 1;
}
static_assert(InCodeOrder(), "the rows of KeyList.inc are in key-code order, 0..50");

} // namespace

namespace keys {

const KeyTableEntry& Entry(int code)
{
    if (code < 0 || code > kLastKey)
        return kKeyTable[0];
    return kKeyTable[code];
}

bool IsMatrixKey(int code)
{
    return code >= kFirstKey && code <= kLastKey && code != kOnKey;
}

int CodeOf(const char* name)
{
    if (!name)
        return -1;
    // Starts at 0, so entry 0's name gives 0, not -1; a repeated name gives its lowest code.
    for (int code = 0; code <= kLastKey; ++code)
        if (std::strcmp(kKeyTable[code].name, name) == 0)
            return code;
    return -1;
}

} // namespace keys
