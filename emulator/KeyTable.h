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

// The key codes by the names of the key table ("M+" is kMPlus, "x10" kX10,
// the digits kDigit0 .. kDigit9).
enum Code : int {
    kNull = 0,
    kDigit0 = 1,
    kDigit1 = 2,
    kDigit2 = 3,
    kDigit3 = 4,
    kDigit4 = 5,
    kDigit5 = 6,
    kDigit6 = 7,
    kDigit7 = 8,
    kDigit8 = 9,
    kDigit9 = 10,
    kAC = 11,
    kAdd = 12,
    kAlpha = 13,
    kAns = 14,
    kSum = 15,
    kCos = 16,
    kDel = 17,
    kDiv = 18,
    kDMS = 19,
    kDot = 20,
    kDown = 21,
    kEng = 22,
    kEqu = 23,
    kFrac = 24,
    kCalc = 25,
    kLeft = 26,
    kLn = 27,
    kVarX = 28,
    kLogXY = 29,
    kLPar = 30,
    kMenu = 31,
    kMPlus = 32,
    kMul = 33,
    kNeg = 34,
    kOn = 35,
    kOptn = 36,
    kPowX2 = 37,
    kPowXY = 38,
    kRCL = 39,
    kRight = 40,
    kRPar = 41,
    kSD = 42,
    kShift = 43,
    kSin = 44,
    kSqrt = 45,
    kSub = 46,
    kTan = 47,
    kUp = 48,
    kInv = 49,
    kX10 = 50,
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
