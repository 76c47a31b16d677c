// Exact decimal reference arithmetic for the firmware's number format.
//
// A Dec is a normalised 16-digit decimal: value = +-man x 10^(exp - 15), man
// 10^15..10^16-1 (or 0). Every operation works on the exact integers with
// 128-bit arithmetic and rounds once, half away from zero, to 16 digits.
#pragma once

#include "MathCpu.h"

#include <cstdint>
#include <random>
#include <string>

namespace fwmath {

struct Dec
{
    bool neg = false;
    int exp = 0;      // exponent of the first digit
    uint64_t man = 0; // 16 digits, or 0 for zero

    bool IsZero() const { return man == 0; }
    bool operator==(const Dec& o) const { return neg == o.neg && exp == o.exp && man == o.man; }
    bool operator!=(const Dec& o) const { return !(*this == o); }
};

struct RefResult
{
    int status = kOk;
    Dec value;
};

// The 10-byte format.
Packed Pack(const Dec& d);
Dec Unpack(const Packed& p);
// Exactly representable text, "-1.234e-5" or "0"; as the test's messages.
std::string ToString(const Dec& d);
// Parses the exact decimal text, rounded to 16 digits ("1e5", "-0.25").
Dec D(const std::string& text);
RefResult Parse(const std::string& text);

// (neg, integer, scale): value = +-integer x 10^scale, rounded to 16 digits
// with the range check of the firmware.
RefResult Round16(bool neg, unsigned __int128 integer, int scale);

RefResult Add(const Dec& a, const Dec& b);
RefResult Sub(const Dec& a, const Dec& b);
RefResult Mul(const Dec& a, const Dec& b);
RefResult Div(const Dec& a, const Dec& b);
RefResult Sqrt(const Dec& a);
RefResult Round10(const Dec& a);

// The display text for a number that Round10 keeps in range: fixed
// notation, or the mantissa with the exponent apart.
struct Display
{
    std::string text;
    bool scientific = false;
    int exponent = 0;
};
Display Format(const Dec& a);

long double ToLongDouble(const Dec& d);

// Random numbers with exponents exp0..exp1, digits drawn so that runs of 9s
// and 0s (carries, borrows) are common.
Dec RandomDec(std::mt19937_64& rng, int exp0, int exp1, bool allowNegative = true);

} // namespace fwmath
