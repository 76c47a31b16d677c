// Addition, subtraction, multiplication and division on the emulated CPU,
// against the exact reference: every result must be the correctly rounded
// 16-digit value, bit for bit.
#include "FwMathTest.h"

namespace fwmath {
namespace {

using Op = RefResult (*)(const Dec&, const Dec&);

struct BinaryCase
{
    const char* routine;
    const char* a;
    const char* b;
    int status;
    const char* want; // the exact 16-digit result ("" when FA keeps a or is 0)
};

// clang-format off
const BinaryCase kCases[] = {
    // What the calculator must show, before display rounding.
    {"fp_add", "12", "34", kOk, "46"},
    {"fp_add", "0.1", "0.2", kOk, "0.3"},
    {"fp_add", "3", "4", kOk, "7"},
    {"fp_mul", "2", "7", kOk, "14"},
    {"fp_mul", "123456789", "987654321", kOk, "121932631112635269"},
    {"fp_div", "1", "3", kOk, "0.3333333333333333"},
    {"fp_div", "2", "3", kOk, "0.6666666666666667"},
    {"fp_div", "1", "0", kDivideByZero, ""},
    {"fp_div", "0", "0", kDivideByZero, ""},
    {"fp_div", "0", "7", kOk, "0"},
    // Signs and zeros.
    {"fp_add", "-5", "5", kOk, "0"},
    {"fp_add", "-5", "3", kOk, "-2"},
    {"fp_add", "5", "-8", kOk, "-3"},
    {"fp_sub", "5", "8", kOk, "-3"},
    {"fp_sub", "-5", "-5", kOk, "0"},
    {"fp_sub", "0", "7", kOk, "-7"},
    {"fp_sub", "7", "0", kOk, "7"},
    {"fp_add", "0", "0", kOk, "0"},
    {"fp_mul", "-3", "4", kOk, "-12"},
    {"fp_mul", "-3", "-4", kOk, "12"},
    {"fp_mul", "0", "-4", kOk, "0"},
    {"fp_mul", "-4", "0", kOk, "0"},
    {"fp_div", "-1", "8", kOk, "-0.125"},
    {"fp_div", "-1", "-8", kOk, "0.125"},
    // Carries across every digit, borrows through every digit.
    {"fp_add", "9999999999999999", "1", kOk, "1e16"},
    {"fp_add", "9.999999999999999", "0.000000000000001", kOk, "10"},
    {"fp_sub", "1e16", "1", kOk, "9999999999999999"},
    {"fp_sub", "1", "0.0000000000000001", kOk, "0.9999999999999999"},
    {"fp_sub", "1", "0.00000000000000001", kOk, "1"}, // 17 nines round up
    {"fp_sub", "1.000000000000001", "1", kOk, "1e-15"},
    {"fp_sub", "1234567890123456", "1234567890123455", kOk, "1"},
    {"fp_mul", "9999999999999999", "9999999999999999", kOk, "9.999999999999998e31"},
    {"fp_div", "9999999999999999", "1.000000000000001", kOk, "9999999999999989"},
    // Rounding ties go away from zero; the sticky digit decides near ties.
    {"fp_add", "1", "5e-16", kOk, "1.000000000000001"},
    {"fp_add", "-1", "-5e-16", kOk, "-1.000000000000001"},
    {"fp_add", "1", "4.999999999999999e-16", kOk, "1"},
    {"fp_sub", "1.000000000000001", "5.000000000000001e-32", kOk, "1.000000000000001"},
    {"fp_sub", "1.000000000000001", "5.000000000000001e-16", kOk, "1"},
    {"fp_sub", "1.000000000000002", "5e-16", kOk, "1.000000000000002"},
    {"fp_mul", "1.000000000000001", "1.5", kOk, "1.500000000000002"},
    {"fp_mul", "-1.000000000000001", "1.5", kOk, "-1.500000000000002"},
    {"fp_div", "1.000000000000003", "2", kOk, "0.5000000000000015"},
    {"fp_div", "2.000000000000001", "4", kOk, "0.5000000000000003"},
    // Exponent extremes.
    {"fp_mul", "1e99", "9.999999999999999", kOk, "9.999999999999999e99"},
    {"fp_mul", "1e99", "10", kOverflow, ""},
    {"fp_add", "9.999999999999999e99", "5e83", kOverflow, ""},
    {"fp_add", "9.999999999999999e99", "4.9e83", kOk, "9.999999999999999e99"},
    {"fp_mul", "1e-99", "0.1", kUnderflow, ""},
    {"fp_div", "1e-99", "10", kUnderflow, ""},
    {"fp_div", "1e99", "1e-99", kOverflow, ""},
    {"fp_div", "1e-99", "1e99", kUnderflow, ""},
    {"fp_mul", "9.999999999999999e99", "9.999999999999999e99", kOverflow, ""},
    {"fp_mul", "1e-99", "1e-99", kUnderflow, ""},
    {"fp_sub", "1.000000000000001e-99", "1e-99", kUnderflow, ""},
    {"fp_add", "1e-99", "1e99", kOk, "1e99"},
    {"fp_sub", "1e-99", "1e99", kOk, "-1e99"},
};
// clang-format on

class Arithmetic : public FwMathTest
{
};

TEST_F(Arithmetic, TableOfCases)
{
    for (const BinaryCase& c : kCases) {
        const Dec a = D(c.a), b = D(c.b);
        const Outcome got = Run(c.routine, a, b);
        RefResult want{c.status, c.status == kOk ? D(c.want) : Dec()};
        EXPECT_TRUE(Matches(want, got, a)) << c.routine << "(" << c.a << ", " << c.b << ")";
    }
}

// The table's expectations agree with the reference, so that the random
// comparisons below test against a reference that is itself right.
TEST(ArithmeticReference, AgreesWithTheTable)
{
    for (const BinaryCase& c : kCases) {
        const std::string r = c.routine;
        const Op op = r == "fp_add" ? Add : r == "fp_sub" ? Sub : r == "fp_mul" ? Mul : Div;
        const RefResult want = op(D(c.a), D(c.b));
        EXPECT_EQ(want.status, c.status) << r << "(" << c.a << ", " << c.b << ")";
        if (c.status == kOk) {
            EXPECT_EQ(ToString(want.value), ToString(D(c.want)))
                << r << "(" << c.a << ", " << c.b << ")";
        }
    }
}

struct RandomRun
{
    const char* routine;
    Op op;
    int exp0, exp1; // exponent range of both operands
};

class ArithmeticRandom : public FwMathTest
{
protected:
    // Random operands, one in seven pairs close together (cancellation in
    // addition and subtraction), each result bit for bit as the reference.
    void Compare(const RandomRun& run, int count, uint64_t seed)
    {
        std::mt19937_64 rng(seed);
        int failures = 0;
        for (int i = 0; i < count && failures < 5; ++i) {
            const Dec a = RandomDec(rng, run.exp0, run.exp1);
            Dec b = RandomDec(rng, run.exp0, run.exp1);
            if (i % 7 == 0) {
                b = Dec{(rng() & 1) ? a.neg : !a.neg, a.exp, a.man ^ (rng() % 64)};
                if (b.man < 1000000000000000ULL)
                    b.man += 1000000000000000ULL;
            }
            const Outcome got = Run(run.routine, a, b);
            const ::testing::AssertionResult ok = Matches(run.op(a, b), got, a);
            if (!ok) {
                ADD_FAILURE() << run.routine << "(" << ToString(a) << ", " << ToString(b)
                              << "): " << ok.message();
                ++failures;
            }
        }
    }
};

TEST_F(ArithmeticRandom, AdditionNearAndFarExponents)
{
    Compare({"fp_add", Add, -3, 3}, 3000, 1);
    Compare({"fp_add", Add, -25, 25}, 2000, 2);
    Compare({"fp_add", Add, -99, 99}, 1000, 3);
}

TEST_F(ArithmeticRandom, SubtractionNearAndFarExponents)
{
    Compare({"fp_sub", Sub, -3, 3}, 3000, 4);
    Compare({"fp_sub", Sub, -25, 25}, 2000, 5);
    Compare({"fp_sub", Sub, -99, 99}, 1000, 6);
}

TEST_F(ArithmeticRandom, MultiplicationIncludingTheRangeEnds)
{
    Compare({"fp_mul", Mul, -20, 20}, 1500, 7);
    Compare({"fp_mul", Mul, -99, 99}, 1000, 8);
}

TEST_F(ArithmeticRandom, DivisionIncludingTheRangeEnds)
{
    Compare({"fp_div", Div, -20, 20}, 1000, 9);
    Compare({"fp_div", Div, -99, 99}, 600, 10);
}

// A chain as the calculator's evaluator will make it: 2 x (3 + 4), 1 / 3 x 3.
TEST_F(Arithmetic, ChainsThroughTheRegisters)
{
    Run("fp_add", D("3"), D("4"));
    m.SetFB(Pack(D("2")));
    m.Call("fp_mul");
    EXPECT_EQ(Unpack(m.FA()), D("14"));

    Run("fp_div", D("1"), D("3"));
    m.SetFB(Pack(D("3")));
    m.Call("fp_mul");
    EXPECT_EQ(Unpack(m.FA()), D("0.9999999999999999")); // the display's rounding makes it 1
}

} // namespace
} // namespace fwmath
