// Square root, reciprocal, square, integer powers, rounding to 10 digits,
// comparison, sign, integers, and the routines that move numbers around.
#include "FwMathTest.h"

#include <cmath>

namespace fwmath {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class Functions : public FwMathTest
{
};

// One row for a routine with a single operand. want is read only when status is kOk, so rows that
// expect an error leave it blank.
struct UnaryCase
{
    const char* routine;
    const char* x;
    int status;
    const char* want;
};

// clang-format off
const UnaryCase kUnary[] = {
    {"fp_sqrt", "2", kOk, "1.414213562373095"},
    {"fp_sqrt", "4", kOk, "2"},
    {"fp_sqrt", "0.01", kOk, "0.1"},
    {"fp_sqrt", "10", kOk, "3.162277660168379"},
    {"fp_sqrt", "0", kOk, "0"},
    {"fp_sqrt", "-1", kDomain, ""},
    {"fp_sqrt", "-1e-99", kDomain, ""},
    {"fp_sqrt", "1e-99", kOk, "3.162277660168379e-50"},
    {"fp_sqrt", "1e98", kOk, "1e49"},
    {"fp_sqrt", "9.999999999999999e99", kOk, "9.999999999999999e49"},
    {"fp_sqrt", "9.999999999999999e98", kOk, "3.162277660168379e49"},
    {"fp_sqrt", "0.9999999999999999", kOk, "0.9999999999999999"},
    {"fp_sqrt", "1.000000000000001", kOk, "1"},
    {"fp_inv", "3", kOk, "0.3333333333333333"},
    {"fp_inv", "-8", kOk, "-0.125"},
    {"fp_inv", "0", kDivideByZero, ""},
    {"fp_inv", "1e-99", kOk, "1e99"},
    {"fp_inv", "9.999999999999999e99", kUnderflow, ""},
    {"fp_sqr", "3", kOk, "9"},
    {"fp_sqr", "-1.5", kOk, "2.25"},
    {"fp_sqr", "1e50", kOverflow, ""},
    {"fp_sqr", "1e-50", kUnderflow, ""},
    {"fp_sqr", "1.000000000000001", kOk, "1.000000000000002"},
    {"fp_round10", "1.2345678905", kOk, "1.234567891"},
    {"fp_round10", "-1.2345678905", kOk, "-1.234567891"},
    {"fp_round10", "1.234567890499999", kOk, "1.23456789"},
    {"fp_round10", "0.33333333333333333", kOk, "0.3333333333"},
    {"fp_round10", "0.9999999999999999", kOk, "1"},
    {"fp_round10", "9999999999.5", kOk, "1e10"},
    {"fp_round10", "9.9999999995e99", kOverflow, ""},
    {"fp_round10", "-9.9999999995e99", kOverflow, ""},
    {"fp_round10", "9.999999999499999e99", kOk, "9.999999999e99"},
    {"fp_round10", "1e-99", kOk, "1e-99"},
    {"fp_round10", "0", kOk, "0"},
    {"fp_neg", "5", kOk, "-5"},
    {"fp_neg", "-5", kOk, "5"},
    {"fp_neg", "0", kOk, "0"},
    {"fp_abs", "-5e-20", kOk, "5e-20"},
    {"fp_abs", "5", kOk, "5"},
};
// clang-format on

TEST_F(Functions, TableOfOneOperandCases)
{
    for (const UnaryCase& c : kUnary) {
        const Dec x = D(c.x);
        const Outcome got = Run(c.routine, x);
        // The text in want is parsed only for rows that succeed; error rows compare against a
        // default Dec. x goes along to Matches as the value FA held before the call.
        const RefResult want{c.status, c.status == kOk ? D(c.want) : Dec()};
        EXPECT_TRUE(Matches(want, got, x)) << c.routine << "(" << c.x << ")";
    }
}

// Runs the reference arithmetic over the same table without the emulated CPU.
// RandomOneOperandResultsAreExact relies on that reference, so a mistake in it shows up here and
// is not taken for one in the library.
TEST(FunctionsReference, AgreesWithTheTable)
{
    for (const UnaryCase& c : kUnary) {
        const std::string r = c.routine;
        const Dec x = D(c.x);
        RefResult want;
        // Routines with no branch here, fp_neg and fp_abs, are skipped. The reciprocal is checked
        // as the division 1 / x.
        if (r == "fp_sqrt")
            want = Sqrt(x);
        else if (r == "fp_inv")
            want = Div(D("1"), x);
        else if (r == "fp_sqr")
            want = Mul(x, x);
        else if (r == "fp_round10")
            want = Round10(x);
        else
            continue;
        EXPECT_EQ(want.status, c.status) << r << "(" << c.x << ")";
        if (c.status == kOk) {
            EXPECT_EQ(ToString(want.value), ToString(D(c.want))) << r << "(" << c.x << ")";
        }
    }
}

TEST_F(Functions, RandomOneOperandResultsAreExact)
{
    // op is a plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    struct Check
    {
        const char* routine;
        RefResult (*op)(const Dec&);
        int count;
    };
    const Check checks[] = {
        {"fp_sqrt", [](const Dec& x) { return Sqrt(x); }, 400},
        {"fp_inv", [](const Dec& x) { return Div(D("1"), x); }, 300},
        {"fp_sqr", [](const Dec& x) { return Mul(x, x); }, 300},
        {"fp_round10", [](const Dec& x) { return Round10(x); }, 600},
    };
    // One generator runs through all four routines, so changing a count, or stopping early after
    // five failures, also changes the arguments of the routines that follow.
    std::mt19937_64 rng(11);
    for (const Check& s : checks) {
        int failures = 0;
        for (int i = 0; i < s.count && failures < 5; ++i) {
            // Square roots get positive arguments only; the negative ones are domain errors and
            // stand in the table.
            Dec x = RandomDec(rng, -99, 99, std::string(s.routine) != "fp_sqrt");
            if (std::string(s.routine) == "fp_round10" && i % 3 == 0)
                x.man = x.man / 1000000 * 1000000 + 500000; // a tie in the 11th digit
            // For fp_round10 every third mantissa now ends in 500000: 1234567890123456 becomes
            // 1234567890500000, exactly halfway between two 10-digit numbers. Random digits would
            // hit such a tie about once in a million. The table shows that ties go away from zero:
            // 1.2345678905 gives 1.234567891.
            const Outcome got = Run(s.routine, x);
            const ::testing::AssertionResult ok = Matches(s.op(x), got, x);
            if (!ok) {
                ADD_FAILURE() << s.routine << "(" << ToString(x) << "): " << ok.message();
                ++failures;
            }
        }
    }
}

// --- Powers -------------------------------------------------------------------

struct PowCase
{
    // x is the base and y the exponent. As in UnaryCase, want counts only for kOk.
    const char* x;
    const char* y;
    int status;
    const char* want;
};

// clang-format off
const PowCase kPow[] = {
    {"2", "10", kOk, "1024"},
    {"2", "1", kOk, "2"},
    {"2", "53", kOk, "9007199254740992"},
    {"3", "33", kOk, "5559060566555523"},
    {"-3", "33", kOk, "-5559060566555523"},
    {"-2", "3", kOk, "-8"},
    {"-2", "4", kOk, "16"},
    {"2", "-3", kOk, "0.125"},
    {"3", "-2", kOk, "0.1111111111111111"},
    {"7", "-1", kOk, "0.1428571428571429"},
    {"-2", "-3", kOk, "-0.125"},
    {"5", "0", kOk, "1"},
    {"-5", "0", kOk, "1"},
    {"0", "5", kOk, "0"},
    {"0", "0", kDomain, ""},
    {"0", "-1", kDivideByZero, ""},
    {"2", "0.5", kOk, "1.414213562373095"},
    {"4", "0.5", kOk, "2"},
    {"2", "1.5", kOk, "2.828427124746190"},
    {"2", "-2.5", kOk, "0.1767766952966369"},
    {"2", "1234567.5", kOverflow, ""},
    {"-2", "0.5", kDomain, ""},
    {"-8", "0.3333333333333333", kDomain, ""},
    {"0", "0.5", kOk, "0"},
    {"0", "-0.5", kDivideByZero, ""},
    {"10", "99", kOk, "1e99"},
    {"10", "100", kOverflow, ""},
    {"10", "-99", kOk, "1e-99"},
    {"10", "-100", kUnderflow, ""},
    {"0.1", "100", kUnderflow, ""},
    {"0.1", "-100", kOverflow, ""},
    {"2", "99999", kOverflow, ""},
    {"0.5", "99999", kUnderflow, ""},
    {"2", "-99999", kUnderflow, ""},
    {"0.5", "-99999", kOverflow, ""},
    {"-1", "100001", kOk, "-1"},
    {"-1", "100000", kOk, "1"},
    {"-1", "1e20", kOk, "1"},
    {"-1", "-100001", kOk, "-1"},
    {"-1", "1234567890123457", kOk, "-1"},
    {"-1", "1234567890123456", kOk, "1"},
    {"-1", "1e16", kOk, "1"},
    {"1", "-1e99", kOk, "1"},
    {"0", "1e20", kOk, "0"},
    {"0", "-1e20", kDivideByZero, ""},
    {"1.5", "100000", kOverflow, ""},
    {"1.5", "-100000", kUnderflow, ""},
    {"2", "1e20", kOverflow, ""},
    {"1.000000000000001", "1e-99", kOk, "1"},
};
// clang-format on

TEST_F(Functions, PowerTable)
{
    for (const PowCase& c : kPow) {
        const Dec x = D(c.x), y = D(c.y);
        const Outcome got = Run("fp_pow", x, y);
        // As in the table of one-operand cases, an error row gets a default Dec and the base x
        // serves as the value FA held before the call.
        const RefResult want{c.status, c.status == kOk ? D(c.want) : Dec()};
        EXPECT_TRUE(Matches(want, got, x)) << c.x << " ^ " << c.y;
    }
}

// Random integer powers against long double: the result is rounded once per
// step, so it is within a few units of the 16th digit per doubling of n.
TEST_F(Functions, RandomPowersAreCloseToTheTruePower)
{
    std::mt19937_64 rng(12);
    std::uniform_int_distribution<int> smallN(-40, 40);
    std::uniform_int_distribution<int> bigN(-99999, 99999);
    int failures = 0;
    for (int i = 0; i < 600 && failures < 5; ++i) {
        Dec x;
        int n;
        // Here |x| differs from 1 by at most about 1e-6, so even |n| = 99999 keeps the power
        // between roughly e^-0.1 and e^0.1.
        if (i % 4 == 3) { // near 1, large n: stays in range
            x = D("1.000001");
            // Adds at most 999999 units of the 16th digit to 1.000001, so the mantissa keeps its
            // 16 digits.
            x.man += rng() % 1000000;
            x.neg = (rng() & 1) != 0;
            if (rng() & 1) {
                // The mantissa has one digit before the point, so exp = -1 puts these values from
                // 0.999999 up to 0.9999999999999999. The largest sum is 9999999999999999, still 16
                // digits.
                x.exp = -1;
                x.man = 9999990000000000ULL + rng() % 10000000000ULL;
            }
            n = bigN(rng);
        } else {
            // The results can leave the range by far, as 10000^40 = 1e160 does; the range check
            // below drops those.
            x = RandomDec(rng, -4, 4);
            n = smallN(rng);
        }
        const Dec y = D(std::to_string(n));
        const long double want = powl(ToLongDouble(x), n);
        const long double mag = fabsl(want);
        const Outcome got = Run("fp_pow", x, y);
        // The margins leave out results so close to 1e-99 or 1e100 that the accumulated rounding
        // could tip them over the edge.
        if (n == 0 || mag > 9.9e99L || mag < 1.1e-99L)
            continue; // n = 0 is in the table; the range edges too
        // 1e-15 is one unit of the 16th digit for a mantissa of 1. The allowance grows with |n|:
        // 4.1e-14 for n = 40 and about 1e-10 for n = 99999.
        const long double tolerance = (std::abs(n) + 1) * 1e-15L;
        const long double rel = fabsl(ToLongDouble(got.value) - want) / mag;
        if (got.status != kOk || rel > tolerance) {
            ADD_FAILURE() << ToString(x) << " ^ " << n << ": status " << got.status << ", "
                          << ToString(got.value) << " against " << static_cast<double>(want)
                          << " (relative error " << static_cast<double>(rel) << ")";
            ++failures;
        }
    }
}

// x^|n| of a negative power may lie just below 1e-99 (or above 9.99e99)
// while its reciprocal is in range: 0.5^-330 is 2^330 = 2.187...e99.
TEST_F(Functions, NegativePowersNearTheEndsOfTheRange)
{
    struct Case
    {
        const char* x;
        int n;
        int status;
    };
    // 2^332 = 8.75e99 still fits and 2^333 = 1.75e100 does not, which separates -332 from -333 for
    // base 0.5. Likewise (3e-50)^2 = 9e-100 is too small to represent, yet its reciprocal 1.11e99
    // is a valid result, while (3e-51)^-2 = 1.1e101 overflows.
    const Case cases[] = {
        {"0.5", -330, kOk},      {"0.5", -332, kOk},      {"0.5", -333, kOverflow},
        {"2", -330, kUnderflow}, {"2", -332, kUnderflow}, {"-0.5", -331, kOk},
        {"0.1", -99, kOk},       {"10", -99, kOk},        {"9.999999999999999e99", -1, kUnderflow},
        {"1e-99", -1, kOk},      {"3e-50", -2, kOk},      {"3e-51", -2, kOverflow},
    };
    for (const Case& c : cases) {
        const Dec x = D(c.x);
        const Outcome got = Run("fp_pow", x, D(std::to_string(c.n)));
        EXPECT_EQ(got.status, c.status) << c.x << " ^ " << c.n;
        // The value is compared only if both statuses are kOk; after an error FA holds no power to
        // measure.
        if (c.status == kOk && got.status == kOk) {
            const long double want = powl(ToLongDouble(x), c.n);
            EXPECT_LT(fabsl(ToLongDouble(got.value) - want) / fabsl(want),
                      (std::abs(c.n) + 1) * 1e-15L)
                << c.x << " ^ " << c.n << " = " << ToString(got.value);
        }
    }
}

// --- Comparison -----------------------------------------------------------------

int CompareDec(const Dec& a, const Dec& b)
{
    // Zero has sign 0 whatever its neg flag says, so no negative zero can sort below zero.
    const auto sign = [](const Dec& d) { return d.IsZero() ? 0 : d.neg ? -1 : 1; };
    if (sign(a) != sign(b))
        return sign(a) < sign(b) ? -1 : 1;
    if (sign(a) == 0)
        return 0;
    // The exponents can decide before the mantissas because a nonzero mantissa has exactly 16
    // digits, its first one not zero. Magnitudes order negative numbers backwards, so the result
    // is then negated: for -5 and -1, mag is 1 and the answer is -1.
    const int mag = a.exp != b.exp   ? (a.exp < b.exp ? -1 : 1)
                    : a.man != b.man ? (a.man < b.man ? -1 : 1)
                                     : 0;
    return a.neg ? -mag : mag;
}

int CmpResult(int acc)
{
    // fp_cmp returns 0, 1 or 0xFF in the accumulator. Another value maps to 99, which equals no
    // expected result and so fails the test.
    return acc == 0 ? 0 : acc == 1 ? 1 : acc == 0xFF ? -1 : 99;
}

TEST_F(Functions, CompareOrdersNumbers)
{
    // The list has to stay in ascending order without duplicates, since the expected result is
    // taken from the indices i and j alone.
    const char* values[] = {"-1e99", "-5",    "-1.000000000000001", "-1", "-1e-99",
                            "0",     "1e-99", "0.9999999999999999", "1",  "1.000000000000001",
                            "2",     "1e99"};
    const int n = int(sizeof values / sizeof *values);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Dec a = D(values[i]), b = D(values[j]);
            m.SetFA(Pack(a));
            m.SetFB(Pack(b));
            m.Call("fp_cmp");
            const int want = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(CmpResult(m.Acc()), want) << values[i] << " <=> " << values[j];
            // Bit 2 of 0x0F is the Z flag: set for equal numbers and clear otherwise, so that a
            // caller can branch on it straight after the call.
            EXPECT_EQ((m.Data(0x0F) >> 2) & 1, want == 0 ? 1 : 0)
                << "Z for " << values[i] << " <=> " << values[j];
            // A comparison must leave its first operand intact.
            EXPECT_EQ(Unpack(m.FA()), a);
        }
    std::mt19937_64 rng(13);
    for (int i = 0; i < 300; ++i) {
        const Dec a = RandomDec(rng, -3, 3);
        Dec b = RandomDec(rng, -3, 3);
        // Every third pair is equal or differs by one unit of the 16th digit, which independent
        // random numbers would hardly ever do: rng() % 3 - 1 gives -1, 0 or 1.
        if (i % 3 == 0)
            b = Dec{a.neg, a.exp, a.man + (rng() % 3) - 1};
        // Such a step can leave the 16-digit range, as 1000000000000000 - 1 does. That is no
        // normalized mantissa, so b falls back to a and the pair tests equality.
        if (b.man < 1000000000000000ULL || b.man > 9999999999999999ULL)
            b = a;
        m.SetFA(Pack(a));
        m.SetFB(Pack(b));
        m.Call("fp_cmp");
        ASSERT_EQ(CmpResult(m.Acc()), CompareDec(a, b)) << ToString(a) << " <=> " << ToString(b);
    }
}

// --- Integers, constants and moves ------------------------------------------------

TEST_F(Functions, IntegersFromTheAccumulator)
{
    for (int v = 0; v < 256; ++v) {
        // Puts another number in FA first, so that a routine that did not write FA would fail for
        // every v but 7.
        m.SetFA(Pack(D("7")));
        // The argument goes in through the accumulator at 0x0A, and the status comes back in the
        // accumulator too.
        m.SetData(0x0A, v);
        m.Call("fp_int_a");
        ASSERT_EQ(Unpack(m.FA()), D(std::to_string(v))) << v;
        ASSERT_EQ(m.Acc(), kOk);
    }
}

TEST_F(Functions, ClearMoveAndSwap)
{
    const Packed a = Pack(D("-1.5e-7")), b = Pack(D("42"));
    // The last argument is false for the routines that write FB: the swap, the copy from FA to FB,
    // the clearing of FB and, in later tests, the loads into FB. The others leave it at its
    // default.
    Outcome o = RunPacked("fp_swap", a, b, false);
    EXPECT_EQ(o.raw, b);
    EXPECT_EQ(m.FB(), a);
    o = RunPacked("fp_mov_ab", a, b, false);
    EXPECT_EQ(o.raw, a);
    EXPECT_EQ(m.FB(), a);
    o = RunPacked("fp_mov_ba", a, b);
    EXPECT_EQ(o.raw, b);
    o = RunPacked("fp_clr_a", a, b);
    EXPECT_EQ(o.raw, Packed{});
    o = RunPacked("fp_clr_b", a, b, false);
    EXPECT_EQ(o.raw, a);
    EXPECT_EQ(m.FB(), Packed{});
}

// Loads and stores through BSR1:FSR1 walk across a bank boundary as one
// linear pointer and leave it after the number.
TEST_F(Functions, LoadAndStoreThroughThePointer)
{
    const Packed value = Pack(D("-2.718281828459045"));
    const int bank = 7, offset = 0x7B; // five bytes in bank 7, five in bank 8
    for (int i = 0; i < kNumberBytes; ++i) {
        // 0x7B is 123, so i = 0 to 4 fills cells 123 to 127 of bank 7, and i = 5 to 9 gives 128 to
        // 132, which are cells 0 to 4 of bank 8.
        const int cell = offset + i;
        m.SetBanked(bank + cell / 128, cell % 128, value[i]);
    }
    // Sets BSR1 to the bank and FSR1 to the cell with bit 7 set, here 0xFB. Each load or store
    // moves the pointer, so this has to run before every one of them.
    const auto point = [&] {
        m.SetData(0x05, bank);
        m.SetData(0x04, 0x80 | offset);
    };
    const auto expectAfter = [&](const char* what) {
        // 123 + 10 = 133 is cell 5 of the next bank: BSR1 must read 8 and FSR1 0x85.
        EXPECT_EQ(m.Data(0x05), bank + 1) << what;
        EXPECT_EQ(m.Data(0x04), 0x80 | ((offset + kNumberBytes) % 128)) << what;
    };
    point();
    EXPECT_EQ(RunPacked("fp_ld_a", Packed{}, Packed{}).raw, value);
    expectAfter("fp_ld_a");
    point();
    RunPacked("fp_ld_b", Packed{}, Packed{}, false);
    EXPECT_EQ(m.FB(), value);
    expectAfter("fp_ld_b");

    // A number different from the one already in memory, so a store that wrote nothing would be
    // noticed.
    const Packed other = Pack(D("123"));
    point();
    RunPacked("fp_st_a", other, Packed{});
    expectAfter("fp_st_a");
    for (int i = 0; i < kNumberBytes; ++i) {
        const int cell = offset + i;
        EXPECT_EQ(m.Banked(bank + cell / 128, cell % 128), other[i]) << i;
    }
    point();
    RunPacked("fp_st_b", Packed{}, value);
    expectAfter("fp_st_b");
    // The tenth byte lands at 123 + 9 = 132, cell 4 of bank 8, beyond the bank boundary.
    EXPECT_EQ(m.Banked(bank + 1, 0x04), value[9]);
}

TEST_F(Functions, ConstantsFromProgramMemory)
{
    // Symbol gives a word address, and the pointer in 0x0B to 0x0D counts bytes, low byte first.
    const int64_t at = m.Symbol("fpt_pi") * 2;
    const auto point = [&] {
        m.SetData(0x0B, int(at & 0xFF));
        m.SetData(0x0C, int((at >> 8) & 0xFF));
        m.SetData(0x0D, int(at >> 16));
    };
    point();
    EXPECT_EQ(Unpack(RunPacked("fp_ldk_a", Packed{}, Packed{}).raw), D("3.141592653589793"));
    const int64_t after = at + kNumberBytes;
    // Puts the three pointer bytes together again: the load must leave the pointer just past the
    // number, so that consecutive constants can be read in a row.
    EXPECT_EQ(m.Data(0x0B) | m.Data(0x0C) << 8 | m.Data(0x0D) << 16, after);
    // fp_ldk_a has moved the pointer, so it is set back before the same constant is loaded into
    // FB.
    point();
    RunPacked("fp_ldk_b", Packed{}, Packed{}, false);
    EXPECT_EQ(Unpack(m.FB()), D("3.141592653589793"));
}

} // namespace
} // namespace fwmath
