// Factorials, permutations and combinations against MPFR (exact integers
// where they have 15 digits or fewer), and the domain errors.
#include "FwMathTest.h"
#include "MpfrRef.h"

#include <cstdlib>
#include <iostream>

namespace fwmath {
namespace {

// Sets the number of random cases for the permutation sweep and the fraction sweep;
// NumbersThatAreNoSuchFraction takes a tenth of it.
int ArgumentCount()
{
    return RandomArgumentCount(3000, 200);
}

class Integers : public FwMathTest
{
};

// n (n-1) .. (n-k+1) / divisor!, in MPFR.
Mp FallingProduct(uint64_t n, uint64_t k, uint64_t divisor)
{
    // The three functions share this product. With k = n and divisor 0 it is n!, with divisor 0 it
    // is a permutation, and with k = divisor = r it is n over r. For n = 10, k = 3, divisor 3 it
    // runs 10 * 9 * 8 = 720, then / 2 / 3 = 120. With k = 0 it stays 1.
    Mp out(1);
    // n - i is unsigned, so callers must keep k <= n, or a factor would wrap around to a huge
    // number.
    for (uint64_t i = 0; i < k; ++i)
        mpfr_mul_ui(out.get(), out.get(), (unsigned long)(n - i), MPFR_RNDN);
    // Starting at 2 means a divisor of 0 or 1 divides by nothing, which is right for 0! = 1! = 1.
    for (uint64_t i = 2; i <= divisor; ++i)
        mpfr_div_ui(out.get(), out.get(), (unsigned long)i, MPFR_RNDN);
    return out;
}

TEST_F(Integers, FactorialOfEveryIntegerUpTo69)
{
    Accuracy acc;
    // 69! is about 1.7e98 and 70! about 1.2e100, so 69 is the last argument whose factorial stays
    // below 1e100.
    for (int n = 0; n <= 69; ++n) {
        const Outcome got = Run("fp_fact", D(std::to_string(n)));
        CheckAgainst("fp_fact(" + std::to_string(n) + ")", got.status, got.value,
                     FallingProduct(uint64_t(n), uint64_t(n), 0), false, 0.5, acc);
    }
    std::cout << "  " << acc.Summary("fp_fact") << "\n";
    // 17! has 15 digits, so it is compared as text, without a tolerance.
    EXPECT_EQ(ToString(Run("fp_fact", D("17")).value), ToString(D("355687428096000")));
    // 70 and 71 are whole numbers but expected to be domain errors, not overflows. On these errors
    // the argument must also come back unchanged.
    for (const char* x : {"70", "71", "-1", "2.5", "1e20", "-0.5", "1e-99"}) {
        const Outcome got = Run("fp_fact", D(x));
        EXPECT_EQ(got.status, kDomain) << x;
        EXPECT_EQ(got.value, D(x)) << x;
    }
}

TEST_F(Integers, PermutationsAndCombinations)
{
    // The fixed seed gives the same arguments on each run, so a failure can be repeated.
    std::mt19937_64 rng(8128);
    Accuracy perm, comb;
    const int count = ArgumentCount();
    for (int i = 0; i < count; ++i) {
        // n: small, around the table's end (1000), or large up to 1e10
        uint64_t n;
        switch (i % 4) {
        case 0: n = rng() % 70; break;
        case 1: n = 900 + rng() % 200; break;
        case 2: n = rng() % 10000000000ULL; break;
        default: n = rng() % 1000; break;
        }
        // Keeps r within 0..n, so n - r and the factors in FallingProduct cannot go below zero.
        uint64_t r = n == 0 ? 0 : rng() % (n + 1);
        // For a large n a uniform r nearly always lies beyond the limits below. These two steps
        // pull r to within 79 of 0 or of n, so that large n get checked too; when i is a multiple
        // of 15 the second one wins.
        if (i % 3 == 0)
            r = std::min<uint64_t>(n, rng() % 80);
        if (i % 5 == 0)
            r = n - std::min<uint64_t>(n, rng() % 80);
        const Dec dn = D(std::to_string(n)), dr = D(std::to_string(r));
        const std::string args = "(" + std::to_string(n) + ", " + std::to_string(r) + ")";
        // n over r equals n over n - r, so the shorter product does. For n = 1e10 and r =
        // 9999999999 that is one factor instead of ten thousand million.
        const uint64_t rc = std::min(r, n - r);
        // Bounds the reference's loop. Nothing but overflows is left out: with r > 200 the result
        // is at least r!, far above 1e100.
        if (r <= 200) {
            const Outcome p = Run("fp_npr", dn, dr);
            CheckAgainst("fp_npr" + args, p.status, p.value, FallingProduct(n, r, 0), false, 40,
                         perm);
        }
        // With rc > 400, n is above 800 and the result is again far beyond 1e100.
        if (rc <= 400) {
            const Outcome c = Run("fp_ncr", dn, dr);
            CheckAgainst("fp_ncr" + args, c.status, c.value, FallingProduct(n, rc, rc), false, 40,
                         comb);
        }
    }
    std::cout << "  " << perm.Summary("fp_npr") << "\n  " << comb.Summary("fp_ncr") << "\n";
    struct Case
    {
        const char* routine;
        const char* n;
        const char* r;
        int status;
        const char* want;
    };
    // The edges of the range: 70!/2! = 5.99e99 still fits, while 70! = 1.2e100 does not. The
    // domain errors cover r > n, negative and fractional arguments, and n = 1e16, which is refused
    // although it is whole.
    const Case cases[] = {
        {"fp_npr", "10", "3", kOk, "720"},
        {"fp_ncr", "10", "3", kOk, "120"},
        {"fp_ncr", "50", "25", kOk, "126410606437752"},
        {"fp_ncr", "52", "5", kOk, "2598960"},
        {"fp_npr", "5", "0", kOk, "1"},
        {"fp_ncr", "5", "5", kOk, "1"},
        {"fp_ncr", "0", "0", kOk, "1"},
        {"fp_npr", "1e10", "1", kOk, "1e10"},
        {"fp_ncr", "1e10", "9999999999", kOk, "1e10"},
        {"fp_npr", "70", "68", kOk, "5.989285834984945e99"},
        {"fp_npr", "70", "70", kOverflow, ""},
        {"fp_ncr", "400", "200", kOverflow, ""},
        {"fp_ncr", "1e10", "50", kOverflow, ""},
        {"fp_npr", "1e10", "41", kOverflow, ""},
        {"fp_ncr", "3", "4", kDomain, ""},
        {"fp_npr", "3", "-1", kDomain, ""},
        {"fp_ncr", "-3", "1", kDomain, ""},
        {"fp_ncr", "5.5", "2", kDomain, ""},
        {"fp_npr", "5", "2.5", kDomain, ""},
        {"fp_ncr", "1e16", "2", kDomain, ""},
    };
    for (const Case& c : cases) {
        const Outcome got = Run(c.routine, D(c.n), D(c.r));
        EXPECT_EQ(got.status, c.status) << c.routine << "(" << c.n << ", " << c.r << ")";
        // On an error want is empty and is not read; the result must then still be n, the first
        // argument.
        EXPECT_EQ(ToString(got.value), ToString(c.status == kOk ? D(c.want) : D(c.n)))
            << c.routine << "(" << c.n << ", " << c.r << ")";
    }
}

} // namespace
} // namespace fwmath

namespace fwmath {
namespace {

// x with `kept` significant digits (<= 0: none), rounded half away from
// zero or cut off, in exact integer arithmetic.
RefResult Keep(const Dec& x, int kept, bool round)
{
    // The mantissa is a 16-digit integer, so keeping 16 or more digits changes nothing. Returning
    // here also keeps 16 - kept positive, so p below is at least 10.
    if (x.IsZero() || kept >= 16)
        return {kOk, x};
    // The first digit of x is then at least two places below the last place kept, so rounding
    // cannot reach it. 1e-5 to 3 places has kept = -5 + 1 + 3 = -1 and gives zero.
    if (kept < 0)
        return {};
    unsigned __int128 p = 1;
    for (int i = 0; i < 16 - kept; ++i)
        p *= 10;
    unsigned __int128 q = x.man / p;
    // Looks at the first dropped digit alone, which is enough for half away from zero. With kept =
    // 0 that is the first digit of x: 0.5 to 0 places has q = 0 and the digit 5, so q becomes 1.
    if (round && (x.man / (p / 10)) % 10 >= 5)
        ++q;
    // q counts units of 10^(exp - kept + 1). A carry may give it one digit more: 9.5 to 1 digit
    // has q = 10 and exponent 0, which is 10. For 9.999999999999999e99 to 3 digits it is 1000 x
    // 10^97, an overflow.
    return Round16(x.neg, q, x.exp - kept + 1);
}

class Rounding : public FwMathTest
{
};

TEST_F(Rounding, IntegerAndFractionalParts)
{
    std::mt19937_64 rng(99);
    for (int i = 0; i < 3000; ++i) {
        // Odd rounds cover the whole exponent range; even ones stay near the point, where the 16
        // digits are often split between the integer and the fraction.
        const Dec x = RandomDec(rng, i % 2 ? -99 : -3, i % 2 ? 99 : 18);
        // x has exp + 1 digits before the point: 1234567890.123456 has exponent 9 and keeps 10.
        // Cutting off goes toward zero, so -2.5 gives -2.
        const RefResult ip = Keep(x, x.exp + 1, false);
        const Outcome got = Run("fp_int", x);
        ASSERT_TRUE(Matches(ip, got, x)) << "int " << ToString(x);
        const Outcome frac = Run("fp_fracpart", x);
        // The fraction's digits are some of the digits of x, so the subtraction is exact, and the
        // sign stays: -2.5 - (-2) = -0.5.
        ASSERT_TRUE(Matches(Sub(x, ip.value), frac, x)) << "frac " << ToString(x);
    }
    struct Case
    {
        const char* routine;
        const char* x;
        const char* want;
    };
    const Case cases[] = {
        {"fp_int", "-2.5", "-2"},
        {"fp_int", "0.999", "0"},
        {"fp_int", "1e15", "1e15"},
        {"fp_int", "1234567890.123456", "1234567890"},
        {"fp_int", "0", "0"},
        {"fp_fracpart", "-2.5", "-0.5"},
        {"fp_fracpart", "7", "0"},
        {"fp_fracpart", "1234567890.123456", "0.123456"},
        {"fp_fracpart", "1e-99", "1e-99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToString(Run(c.routine, D(c.x)).value), ToString(D(c.want)))
            << c.routine << " " << c.x;
}

TEST_F(Rounding, ToDigitsAndToPlacesAfterThePoint)
{
    std::mt19937_64 rng(123);
    for (int i = 0; i < 3000; ++i) {
        const Dec x = RandomDec(rng, i % 2 ? -99 : -12, i % 2 ? 99 : 12);
        // Both counts stay within what the routines accept, 1 to 16 digits and 0 to 9 places; the
        // table below has 0, 17 and 10 as domain errors.
        const int digits = 1 + int(rng() % 16), places = int(rng() % 10);
        ASSERT_TRUE(Matches(Keep(x, digits, true), RunAcc("fp_round_digits", digits, x), x))
            << ToString(x) << " to " << digits << " digits";
        // Places after the point become significant digits by adding those before it: 2.345 to 2
        // places keeps 0 + 1 + 2 = 3 digits.
        ASSERT_TRUE(
            Matches(Keep(x, x.exp + 1 + places, true), RunAcc("fp_round_fix", places, x), x))
            << ToString(x) << " to " << places << " places";
    }
    struct Case
    {
        const char* routine;
        int n;
        const char* x;
        int status;
        const char* want;
    };
    const Case cases[] = {
        {"fp_round_digits", 2, "2.345", kOk, "2.3"},
        {"fp_round_digits", 3, "2.345", kOk, "2.35"},
        {"fp_round_digits", 3, "-2.345", kOk, "-2.35"},
        {"fp_round_digits", 1, "9.5", kOk, "10"},
        {"fp_round_digits", 16, "1.234567890123456", kOk, "1.234567890123456"},
        {"fp_round_digits", 3, "9.999999999999999e99", kOverflow, ""},
        {"fp_round_digits", 0, "1", kDomain, ""},
        {"fp_round_digits", 17, "1", kDomain, ""},
        {"fp_round_fix", 2, "2.345", kOk, "2.35"},
        {"fp_round_fix", 0, "0.5", kOk, "1"},
        {"fp_round_fix", 0, "-2.5", kOk, "-3"},
        {"fp_round_fix", 0, "0.49", kOk, "0"},
        {"fp_round_fix", 1, "0.05", kOk, "0.1"},
        {"fp_round_fix", 1, "0.04", kOk, "0"},
        {"fp_round_fix", 3, "1e-5", kOk, "0"},
        {"fp_round_fix", 1, "99.96", kOk, "100"},
        {"fp_round_fix", 9, "1e20", kOk, "1e20"},
        {"fp_round_fix", 10, "1", kDomain, ""},
    };
    for (const Case& c : cases) {
        const Outcome got = RunAcc(c.routine, c.n, D(c.x));
        EXPECT_EQ(got.status, c.status) << c.routine << " " << c.x << " " << c.n;
        // On an error the routine must leave x as it was, even where rounding up is what
        // overflows.
        EXPECT_EQ(ToString(got.value), ToString(c.status == kOk ? D(c.want) : D(c.x)))
            << c.routine << " " << c.x << " " << c.n;
    }
}

} // namespace
} // namespace fwmath

namespace fwmath {
namespace {

class Fractions : public FwMathTest
{
};

uint64_t Gcd(uint64_t a, uint64_t b)
{
    // Euclid's algorithm: (12, 18) goes to (18, 12), (12, 6), (6, 0) and gives 6. If a < b, the
    // first round just swaps them.
    while (b) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The fraction with the smallest q < 10000 whose quotient rounds to |x|,
// by trying every q: q = 0 when there is none.
std::pair<uint64_t, uint64_t> SmallestFraction(const Dec& x)
{
    Dec y = x;
    // The search works on |x|; callers put the sign back on the numerator.
    y.neg = false;
    const long double approx = ToLongDouble(y);
    // Counting up makes the first hit the smallest q. It is also in lowest terms, since a common
    // factor would have given the same quotient at a smaller q.
    for (uint64_t q = 1; q < 10000; ++q) {
        const long double c = roundl(approx * (long double)q);
        // A numerator of 17 digits no longer fits a 16-digit number, and c only grows with q, so
        // the search can stop.
        if (c >= 1e16L)
            return {0, 0};
        // long double has 19 digits: only near candidates are tried exactly
        if (fabsl(c / (long double)q - approx) > 1e-14L * approx)
            continue;
        // The neighbours are tried too, in case the product was rounded to the wrong side. For x =
        // 0 the candidate c - 1 is negative and is skipped.
        for (long double p : {c - 1, c, c + 1}) {
            if (p < 0)
                continue;
            char text[40];
            std::snprintf(text, sizeof text, "%.0Lf", p);
            const RefResult v = Div(D(text), D(std::to_string(q)));
            // Div rounds to 16 digits, so this asks whether p/q gives exactly the digits of x, as
            // 1/3 does for 0.3333333333333333.
            if (v.status == kOk && v.value == y)
                return {uint64_t(p), q};
        }
    }
    return {0, 0};
}

TEST_F(Fractions, EveryFractionWithADenominatorBelow10000)
{
    std::mt19937_64 rng(314);
    const int count = ArgumentCount();
    for (int i = 0; i < count; ++i) {
        const uint64_t q = 1 + rng() % 9999;
        uint64_t p = i % 3 == 0 ? rng() % (3 * q) : rng() % 100000000ULL;
        // Keeps x from being zero, which could otherwise be given a minus sign below.
        if (p == 0)
            p = 1;
        const uint64_t g = Gcd(p, q);
        Dec x = Div(D(std::to_string(p)), D(std::to_string(q))).value;
        x.neg = (rng() & 1) != 0;
        const Outcome got = RunPacked("fp_tofrac", Pack(x), Packed{}, false);
        // The answer is the smallest denominator that gives x.
        const auto want = SmallestFraction(x);
        ASSERT_NE(want.second, 0u) << p << "/" << q;
        // The reduced p/q gives x, so the smallest denominator cannot be larger than q / g. It may
        // be smaller if another fraction rounds to the same 16 digits.
        EXPECT_LE(want.second, q / g);
        ASSERT_EQ(got.status, kOk) << ToString(x) << " = " << p << "/" << q;
        Dec wantP = D(std::to_string(want.first));
        wantP.neg = x.neg;
        EXPECT_EQ(ToString(got.value), ToString(wantP)) << ToString(x) << " = " << p << "/" << q;
        EXPECT_EQ(ToString(Unpack(m.FB())), ToString(D(std::to_string(want.second))))
            << ToString(x) << " = " << p << "/" << q;
    }
}

TEST_F(Fractions, NumbersThatAreNoSuchFraction)
{
    std::mt19937_64 rng(2718);
    // Fewer rounds, because a number that is no such fraction can make SmallestFraction try all
    // 9999 denominators.
    const int count = ArgumentCount() / 10;
    for (int i = 0; i < count; ++i) {
        // Below 1e7 every fraction that rounds to x is a convergent of x, so
        // the smallest denominator is the one found.
        const Dec x = RandomDec(rng, -5, 6);
        const auto want = SmallestFraction(x);
        // The 7 in FB is a marker: it must survive an error and be replaced by the denominator on
        // success.
        const Outcome got = RunPacked("fp_tofrac", Pack(x), Pack(D("7")), false);
        if (want.second == 0) {
            EXPECT_EQ(got.status, kDomain) << ToString(x);
            EXPECT_EQ(got.value, x);
            EXPECT_EQ(Unpack(m.FB()), D("7")) << "FB changed on an error";
            continue;
        }
        EXPECT_EQ(got.status, kOk) << ToString(x);
        EXPECT_EQ(ToString(Unpack(m.FB())), ToString(D(std::to_string(want.second))))
            << ToString(x);
    }
    struct Case
    {
        const char* x;
        int status;
        const char* p;
        const char* q;
    };
    // 1/9999 = 1.000100010001e-4 to 16 digits is the smallest positive value with an allowed
    // denominator, so 9.999e-5 and 1e-99 fail. Whole numbers get the denominator 1, zero included.
    const Case cases[] = {
        {"0.3333333333333333", kOk, "1", "3"},
        {"0.1", kOk, "1", "10"},
        {"-0.75", kOk, "-3", "4"},
        {"5", kOk, "5", "1"},
        {"-123456789", kOk, "-123456789", "1"},
        {"0", kOk, "0", "1"},
        {"1.5", kOk, "3", "2"},
        {"0.1428571428571429", kOk, "1", "7"},
        {"1.000100010001e-4", kOk, "1", "9999"},
        {"3.141592653589793", kDomain, "", ""},
        {"0.6180339887498949", kDomain, "", ""},
        {"9.999e-5", kDomain, "", ""},
        {"1e-99", kDomain, "", ""},
        {"12345.5", kOk, "24691", "2"},
    };
    for (const Case& c : cases) {
        const Outcome got = RunPacked("fp_tofrac", Pack(D(c.x)), Pack(D("7")), false);
        EXPECT_EQ(got.status, c.status) << c.x;
        EXPECT_EQ(ToString(got.value), ToString(c.status == kOk ? D(c.p) : D(c.x))) << c.x;
        EXPECT_EQ(ToString(Unpack(m.FB())), ToString(c.status == kOk ? D(c.q) : D("7"))) << c.x;
    }
}

} // namespace
} // namespace fwmath
