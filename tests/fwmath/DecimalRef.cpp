/*
 * Computes the results that the emulated firmware routines are checked against. Add, Mul, Div,
 * Sqrt and Parse each reduce their input to a 128-bit integer with a decimal scale and pass it to
 * Round16, which normalises it, rounds it and checks the exponent range. Sub goes through Add, and
 * Format takes its ten digits from Round10. Pack and Unpack translate between Dec and the bytes
 * held in the emulated RAM. No state is kept between calls; RandomDec only advances the generator
 * that the caller passes in.
 */
#include "DecimalRef.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fwmath {

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kMinMan = 1000000000000000ULL; // 10^15
constexpr uint64_t kManLimit = 10 * kMinMan;      // 10^16

u128 Pow10(int n)
{
    u128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

int Digits(u128 n)
{
    int d = 0;
    while (n != 0) {
        n /= 10;
        ++d;
    }
    return d;
}

u128 ISqrt(u128 n)
{
    // The floating-point root is only a first guess, as a long double cannot hold every 36-digit
    // integer. The two loops step it to the exact floor, so x * x <= n < (x + 1) * (x + 1) on
    // return. Sqrt passes n below 10^36, so the squares fit in 128 bits.
    u128 x = u128(std::sqrt(static_cast<long double>(n)));
    while (x * x > n)
        --x;
    while ((x + 1) * (x + 1) <= n)
        ++x;
    return x;
}

// Which of two nonzero numbers has the larger magnitude.
bool MagnitudeLess(const Dec& a, const Dec& b)
{
    // Normalised mantissas all have 16 digits, so the larger exponent wins whatever the mantissas
    // are.
    return a.exp != b.exp ? a.exp < b.exp : a.man < b.man;
}

} // namespace

Packed Pack(const Dec& d)
{
    Packed p{};
    // Zero is packed as all zero bytes, whatever d.neg and d.exp hold.
    if (d.IsZero())
        return p;
    p[firmware::FPN_S] = d.neg ? firmware::FP_NEGATIVE : 0x00;
    p[firmware::FPN_E] = uint8_t(d.exp + firmware::FP_EBIAS);
    uint64_t m = d.man;
    // Two decimal digits go into each byte, filled from the last byte backwards: a mantissa ending
    // in 93 puts 0x93 there.
    for (int i = kNumberBytes - 1; i >= firmware::FPN_M; --i) {
        const int lo = int(m % 10);
        m /= 10;
        const int hi = int(m % 10);
        m /= 10;
        p[i] = uint8_t(hi << 4 | lo);
    }
    return p;
}

Dec Unpack(const Packed& p)
{
    Dec d;
    // An exponent byte of 0 alone means zero; sign and mantissa are not looked at. Stray bytes in
    // such a zero still show up in FwMathTest, because packing the result again gives different
    // bytes.
    if (p[firmware::FPN_E] == 0)
        return d;
    d.neg = p[firmware::FPN_S] == firmware::FP_NEGATIVE;
    d.exp = int(p[firmware::FPN_E]) - firmware::FP_EBIAS;
    for (int i = firmware::FPN_M; i < kNumberBytes; ++i)
        d.man = d.man * 100 + (p[i] >> 4) * 10 + (p[i] & 0x0F);
    return d;
}

std::string ToString(const Dec& d)
{
    if (d.IsZero())
        return "0";
    std::string digits = std::to_string(d.man);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string s = d.neg ? "-" : "";
    s += digits[0];
    if (digits.size() > 1)
        s += "." + digits.substr(1);
    if (d.exp != 0)
        s += "e" + std::to_string(d.exp);
    return s;
}

RefResult Round16(bool neg, u128 integer, int scale)
{
    RefResult r;
    if (integer == 0)
        return r;
    const int digits = Digits(integer);
    u128 q = integer;
    // The exponent belongs to the first digit: integer 25 with scale -4 gives -4 + 2 - 1 = -3,
    // that is 2.5e-3.
    int exp = scale + digits - 1;
    if (digits > 16) {
        const int k = digits - 16;
        q = integer / Pow10(k);
        // The first dropped digit alone decides a half-away-from-zero rounding, so callers may
        // pass a truncated integer as long as its 17th digit is exact.
        const int first = int((integer / Pow10(k - 1)) % 10);
        if (first >= 5)
            ++q;
        // Rounding up can carry out of 16 digits: 99999999999999995 with scale 0 becomes 10^16,
        // which is stored as 10^15 with the exponent raised from 16 to 17.
        if (q == kManLimit) {
            q = kMinMan;
            ++exp;
        }
    } else {
        q = integer * Pow10(16 - digits);
    }
    // The range is checked after the carry, so a number just below 10^100 that rounds up to it
    // overflows. On either error the value stays zero.
    if (exp > 99) {
        r.status = kOverflow;
        return r;
    }
    if (exp < -99) {
        r.status = kUnderflow;
        return r;
    }
    r.value.neg = neg;
    r.value.exp = exp;
    r.value.man = uint64_t(q);
    return r;
}

RefResult Add(const Dec& a, const Dec& b)
{
    if (b.IsZero())
        return {kOk, a};
    if (a.IsZero())
        return {kOk, b};
    // x is the operand of larger magnitude, which keeps d and big - small from going negative and
    // gives the result its sign. Equal magnitudes of opposite sign leave n = 0, which Round16
    // returns as an unsigned zero.
    const Dec& x = MagnitudeLess(a, b) ? b : a;
    const Dec& y = MagnitudeLess(a, b) ? a : b;
    const int d = x.exp - y.exp;
    u128 big, small;
    int scale;
    if (d <= 20) {
        // Both operands are brought to y's scale. For 1 + 0.001, d is 3, so big = 10^18, small =
        // 10^15 and scale = -18, giving 1.001 exactly. With d at most 20, big stays below 10^36.
        big = u128(x.man) * Pow10(d);
        small = y.man;
        scale = y.exp - 15;
    } else {
        // y lies below every digit that rounding can see: any smaller
        // positive amount rounds the same way.
        big = u128(x.man) * Pow10(21);
        // When subtracting, the borrow turns the dropped digits into 9s, which round back up to x.
        // For x.man = 10^15, n is 36 nines and the carry in Round16 restores 10^15 with x's
        // exponent.
        small = 1;
        scale = x.exp - 15 - 21;
    }
    const u128 n = x.neg == y.neg ? big + small : big - small;
    return Round16(x.neg, n, scale);
}

RefResult Sub(const Dec& a, const Dec& b)
{
    Dec nb = b;
    if (!nb.IsZero())
        nb.neg = !nb.neg;
    return Add(a, nb);
}

RefResult Mul(const Dec& a, const Dec& b)
{
    if (a.IsZero() || b.IsZero())
        return {};
    return Round16(a.neg != b.neg, u128(a.man) * b.man, a.exp + b.exp - 30);
}

RefResult Div(const Dec& a, const Dec& b)
{
    if (b.IsZero())
        return {kDivideByZero, {}};
    if (a.IsZero())
        return {};
    // The truncated quotient has 18 or 19 digits; its 17th digit is exact.
    const u128 q = u128(a.man) * Pow10(18) / b.man;
    return Round16(a.neg != b.neg, q, a.exp - b.exp - 18);
}

RefResult Sqrt(const Dec& a)
{
    if (a.IsZero())
        return {};
    if (a.neg)
        return {kDomain, {}};
    // man x 10^k with an even remaining exponent and an 18-digit root.
    int k = 20;
    // Halving the exponent needs an even number; adding 2 before the second % handles negative
    // remainders. For exp = 0, -15 - 20 is odd, so k becomes 19 and the root is scaled by 10^-17.
    if (((a.exp - 15 - k) % 2 + 2) % 2 != 0)
        k = 19;
    const u128 root = ISqrt(u128(a.man) * Pow10(k));
    return Round16(false, root, (a.exp - 15 - k) / 2);
}

RefResult Round10(const Dec& a)
{
    if (a.IsZero())
        return {};
    // Ten digits are kept and the eleventh rounds them. A carry to 10^10 has 11 digits, so Round16
    // raises the exponent by one; otherwise it just pads with zeros.
    return Round16(a.neg, a.man / 1000000 + ((a.man / 100000) % 10 >= 5 ? 1 : 0), a.exp - 9);
}

Display Format(const Dec& a)
{
    Display out;
    const Dec r = Round10(a).value;
    if (r.IsZero()) {
        out.text = "0";
        return out;
    }
    const std::string ten = std::to_string(r.man).substr(0, 10);
    std::string sig = ten;
    while (sig.size() > 1 && sig.back() == '0')
        sig.pop_back();
    std::string s = r.neg ? "-" : "";
    const int e = r.exp;
    if (e >= -9 && e <= 9) {
        if (e >= 0) {
            // The integer part comes from ten, not sig, so its trailing zeros survive: 1200 has
            // sig "12" but e = 3 takes "1200".
            s += ten.substr(0, size_t(e + 1));
            if (int(sig.size()) > e + 1)
                s += "." + sig.substr(size_t(e + 1));
        } else {
            s += "0." + std::string(size_t(-e - 1), '0') + sig;
        }
    } else {
        s += sig.substr(0, 1);
        if (sig.size() > 1)
            s += "." + sig.substr(1);
        out.scientific = true;
        out.exponent = e;
    }
    out.text = s;
    return out;
}

RefResult Parse(const std::string& text)
{
    const RefResult syntax{kSyntax, {}};
    if (text.size() > 253)
        return syntax;
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && text[i] == '-') {
        neg = true;
        ++i;
    }
    std::string digits; // significant digits, leading zeros removed
    int intDigits = 0;  // significant digits before the dot
    int zerosAfterDot = 0;
    bool anyDigit = false, dot = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (dot)
                return syntax;
            dot = true;
        } else if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros are dropped, but those after the dot shift the first digit's exponent.
            // "0.0025" gives digits "25" and zerosAfterDot 2, hence first = -3.
            if (digits.empty() && c == '0') {
                if (dot)
                    ++zerosAfterDot;
                continue;
            }
            digits += c;
            if (!dot)
                ++intDigits;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return syntax;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool eneg = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            eneg = text[i] == '-';
            ++i;
        }
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return syntax;
        // Capping at 100000 prevents overflow and still ends out of range, since a text of at most
        // 253 characters cannot shift the exponent back far enough.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000L);
        if (eneg)
            exponent = -exponent;
    }
    if (i != text.size())
        return syntax;
    // Zero is accepted with any exponent, and "-0" yields the unsigned zero.
    if (digits.empty())
        return {};
    const int first = intDigits > 0 ? intDigits - 1 : -(zerosAfterDot + 1);
    const long firstExp = first + exponent;
    // Digits beyond the 17th cannot change a half-away-from-zero rounding.
    const std::string kept = digits.substr(0, 20);
    u128 n = 0;
    for (char c : kept)
        n = n * 10 + u128(c - '0');
    if (firstExp > 1000)
        return {kOverflow, {}};
    if (firstExp < -1000)
        return {kUnderflow, {}};
    // The scale belongs to the last kept digit: "0.0025" gives -3 - 2 + 1 = -4.
    return Round16(neg, n, int(firstExp) - int(kept.size()) + 1);
}

Dec D(const std::string& text)
{
    const RefResult r = Parse(text);
    if (r.status != kOk)
        ADD_FAILURE() << "the test's number \"" << text << "\" is not valid";
    // After a reported failure the test goes on with zero.
    return r.value;
}

long double ToLongDouble(const Dec& d)
{
    const long double v = static_cast<long double>(d.man) * powl(10.0L, d.exp - 15);
    return d.neg ? -v : v;
}

Dec RandomDec(std::mt19937_64& rng, int exp0, int exp1, bool allowNegative)
{
    std::uniform_int_distribution<int> expDist(exp0, exp1);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> mode(0, 5);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> length(1, 16);
    Dec d;
    d.exp = expDist(rng);
    d.neg = allowNegative && coin(rng) == 1;
    const int m = mode(rng);
    const int len = length(rng);
    uint64_t man = 0;
    for (int i = 0; i < 16; ++i) {
        // Modes 0, 4 and 5 leave the digits uniform. The number of draws depends on the mode and
        // on earlier digits, so changing a draw changes every later number from the same seed.
        int v = digit(rng);
        if (m == 1 && digit(rng) < 8)
            v = 9; // carries through long runs
        else if (m == 2 && digit(rng) < 8)
            v = 0;
        else if (m == 3 && i >= len)
            v = 0; // few significant digits
        // A nonzero first digit keeps the mantissa normalised, also where mode 2 has just forced a
        // 0.
        if (i == 0 && v == 0)
            v = 1 + digit(rng) % 9;
        man = man * 10 + uint64_t(v);
    }
    d.man = man;
    return d;
}

} // namespace fwmath
