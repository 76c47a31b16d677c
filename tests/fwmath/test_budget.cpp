// Every routine answers within 200,000 instructions, so that the calculator
// answers at once on a chip of a few MIPS. The instruction counts are exact
// (they do not depend on host time); the worst inputs of each routine are
// run along with random ones, and the largest counts are printed.
#include "FwMathTest.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

namespace fwmath {
namespace {

// Measure holds each routine to this ceiling as it runs; the tighter documented bounds are applied
// to the maxima in TearDown.
constexpr int64_t kBudget = 200000;
// The scientific functions answer within 150,000 instructions.
constexpr int64_t kFunctionBudget = 150000;

// The bounds firmware/math/fpmath.s documents for each routine.
const std::map<std::string, int64_t> kDocumented = {
    {"fp_clr_a", 30},
    {"fp_clr_b", 30},
    {"fp_ld_a", 40},
    {"fp_ld_b", 40},
    {"fp_st_a", 40},
    {"fp_st_b", 40},
    {"fp_ldk_a", 40},
    {"fp_ldk_b", 40},
    {"fp_int_a", 165},
    {"fp_mov_ab", 40},
    {"fp_mov_ba", 40},
    {"fp_swap", 80},
    {"fp_neg", 25},
    {"fp_abs", 25},
    {"fp_cmp", 50},
    {"fp_add", 650},
    {"fp_sub", 650},
    {"fp_mul", 1150},
    {"fp_sqr", 1150},
    {"fp_div", 4900},
    {"fp_inv", 4900},
    {"fp_sqrt", 8800},
    {"fp_pow", 115000},
    {"fp_round10", 140},
    {"fp_fmt", 400},
    {"fp_parse", 5000},
    // The scientific functions.
    {"fp_ln", 25000},
    {"fp_log10", 25000},
    {"fp_logab", 50000},
    {"fp_exp", 23000},
    {"fp_exp10", 21000},
    {"fp_xroot", 135000},
    {"fp_cbrt", 125000},
    {"fp_sin", 42000},
    {"fp_cos", 42000},
    {"fp_tan", 46000},
    {"fp_angle_cvt", 4000},
    {"fp_asin", 42000},
    {"fp_acos", 45000},
    {"fp_atan", 32000},
    {"fp_pol", 42000},
    {"fp_rec", 46000},
    {"fp_fact", 1000},
    {"fp_npr", 45000},
    {"fp_ncr", 82000},
    {"fp_int", 700},
    {"fp_fracpart", 1100},
    {"fp_round_digits", 700},
    {"fp_round_fix", 700},
    {"fp_tofrac", 45000},
};

// Fixture that runs routines on chosen operands and keeps the largest instruction count of each in
// worst_. The broad ceilings are checked at every run, where the operands can still be named, and
// the documented bounds once per routine in TearDown. The framework builds a new fixture for each
// test, so the maxima and the printed list cover one test, not the whole program.
class Budget : public FwMathTest
{
protected:
    void Measure(const std::string& routine, const Dec& a, const Dec& b = Dec(), int acc = 0)
    {
        const Outcome o = RunAcc(routine, acc, a, b);
        // The first use of a name creates its entry with 0. An entry in this map is also what
        // makes TearDown print the routine and look up its bound, so a count kept elsewhere would
        // escape that check.
        int64_t& worst = worst_[routine];
        worst = std::max(worst, o.count);
        EXPECT_LE(o.count, kBudget) << routine << "(" << ToString(a) << ", " << ToString(b) << ")";
        if (kOldRoutines.count(routine) == 0) {
            EXPECT_LE(o.count, kFunctionBudget)
                << routine << "(" << ToString(a) << ", " << ToString(b) << ", " << acc << ")";
        }
        CheckStack(routine);
    }
    // Membership decides two limits: these routines may use up to 200,000 instructions but only 4
    // stack entries, while a name that is absent gets 150,000 instructions and 8 entries. A new
    // routine has to be placed with both in mind.
    const std::set<std::string> kOldRoutines = {
        "fp_add",     "fp_sub", "fp_mul", "fp_div", "fp_inv",   "fp_sqr",  "fp_sqrt",
        "fp_round10", "fp_neg", "fp_abs", "fp_fmt", "fp_parse", "fp_int_a"};
    // Loads both registers explicitly for functions of two operands. It applies the function
    // ceiling without consulting kOldRoutines, so the basic arithmetic belongs in Measure.
    void MeasurePair(const std::string& routine, const Dec& a, const Dec& b, int acc)
    {
        const Outcome o = RunPacked(routine, Pack(a), Pack(b), false, acc);
        int64_t& worst = worst_[routine];
        worst = std::max(worst, o.count);
        EXPECT_LE(o.count, kFunctionBudget)
            << routine << "(" << ToString(a) << ", " << ToString(b) << ")";
        CheckStack(routine);
    }
    // fpmath.s: the arithmetic takes at most 4 stack entries, the functions 8.
    void CheckStack(const std::string& routine)
    {
        // StackDepth speaks of the last Call alone, so this check has to follow the measured run
        // before anything else is called.
        const int most = kOldRoutines.count(routine) ? 4 : 8;
        deepest_ = std::max(deepest_, m.StackDepth());
        EXPECT_LE(m.StackDepth(), most) << routine << " uses more stack entries than documented";
    }
    int deepest_ = 0;
    // Writes the text into banked RAM from bank 8 on, 128 cells to a bank, and runs the parser on
    // it. Character 130, for example, goes to bank 9, offset 2.
    void MeasureParse(const std::string& text)
    {
        // The loop runs one step past the last character to store the terminating 0; without it
        // the parser would read on into what an earlier, longer text left behind.
        for (size_t i = 0; i <= text.size(); ++i) {
            const int cell = int(i);
            m.SetBanked(8 + cell / 128, cell % 128, i < text.size() ? text[i] : 0);
        }
        // These two cells point the parser at the text: bank 8, and 0x80 as the data address of a
        // bank's first cell.
        m.SetData(0x05, 8);
        m.SetData(0x04, 0x80);
        const Outcome o = RunPacked("fp_parse", Packed{}, Packed{});
        int64_t& worst = worst_["fp_parse"];
        worst = std::max(worst, o.count);
        EXPECT_LE(o.count, kBudget) << "fp_parse(\"" << text << "\")";
    }
    // Compares each maximum with its documented bound, so a routine over its bound fails once here
    // instead of once per operand pair. A measured routine without a table entry is a failure too,
    // not a silent pass.
    void TearDown() override
    {
        std::cout << "  at most " << deepest_ << " stack entries\n";
        for (const auto& [routine, count] : worst_) {
            std::cout << "  " << routine << ": " << count << " instructions at most\n";
            const auto bound = kDocumented.find(routine);
            if (bound == kDocumented.end())
                ADD_FAILURE() << routine << " has no documented bound";
            else
                EXPECT_LE(count, bound->second) << routine << " exceeds its documented bound";
        }
        FwMathTest::TearDown();
    }
    std::map<std::string, int64_t> worst_;
};

// Every entry point of the library has its documented bound, and every
// bound is an entry point's.
TEST(BudgetTable, NamesEveryEntryPointOfTheLibrary)
{
    // Sets put both lists in the same order, so the sequence of kLibraryRoutines does not matter,
    // and the comparison fails for a name missing on either side.
    std::set<std::string> entries;
    for (const firmware::LibraryRoutine& r : firmware::kLibraryRoutines)
        entries.insert(r.name);
    std::set<std::string> documented;
    for (const auto& [routine, bound] : kDocumented)
        documented.insert(routine);
    EXPECT_EQ(documented, entries);
}

TEST_F(Budget, ArithmeticWorstCases)
{
    const Dec nines = D("9.999999999999999"), ones = D("1.000000000000001");
    // Both routines get the same pairs, so a pair whose signs cancel in one adds up in the other.
    // With 1 and 0.9999999999999999, fp_sub is left with 1e-16 and fp_add carries on to 2.
    for (const char* r : {"fp_add", "fp_sub"}) {
        Measure(r, D("1"), D("-0.9999999999999999")); // cancels to one digit
        Measure(r, D("1"), D("0.9999999999999999"));
        Measure(r, nines, D("9.999999999999999e-20")); // the longest alignment
        Measure(r, nines, D("-9.999999999999999e-19"));
        Measure(r, D("1e99"), D("1e-99"));
    }
    for (const char* r : {"fp_mul", "fp_div"}) {
        Measure(r, nines, nines);
        Measure(r, nines, ones);
        Measure(r, ones, nines);
    }
    Measure("fp_sqr", nines);
    Measure("fp_inv", ones);
    Measure("fp_inv", D("1.000000000000009"));
    // The exponents 99 and 98 cover both parities: a square root halves the exponent, and an odd
    // one does not halve evenly.
    Measure("fp_sqrt", D("9.999999999999999e99"));
    Measure("fp_sqrt", D("9.999999999999999e98"));
    Measure("fp_sqrt", D("9.8"));
    // The first value carries through all ten digits to 10; the second would round to 1e100, which
    // is out of range.
    Measure("fp_round10", D("9.9999999995"));
    Measure("fp_round10", D("-9.99999999999999e99"));
    std::mt19937_64 rng(31);
    for (int i = 0; i < 600; ++i) {
        // Even rounds keep the exponents within 3 of zero, so that the digits of the operands
        // overlap; odd rounds spread them over the whole range.
        const int range = i % 2 ? 99 : 3;
        const Dec a = RandomDec(rng, -range, range), b = RandomDec(rng, -range, range);
        for (const char* r : {"fp_add", "fp_sub", "fp_mul", "fp_div"})
            Measure(r, a, b);
        m.SetFA(Pack(a));
        // Odd rounds compare a with itself, the case in which no digit settles the order. The call
        // bypasses Measure, so only the documented bound in TearDown applies to fp_cmp.
        m.SetFB(Pack(i % 2 ? a : b));
        worst_["fp_cmp"] = std::max(worst_["fp_cmp"], m.Call("fp_cmp"));
        for (const char* r : {"fp_inv", "fp_sqr", "fp_round10", "fp_neg", "fp_abs"})
            Measure(r, a);
        // The sign is cleared because a negative operand has no real root and would not exercise
        // the digit loop.
        Dec p = a;
        p.neg = false;
        Measure("fp_sqrt", p);
    }
}

TEST_F(Budget, PowerWorstCases)
{
    // 98303 has 17 bits, 16 of them set: 16 squarings and 15 multiplications.
    // Bases near 1 keep every step in range.
    for (const char* x :
         {"1.000000000000001", "0.9999999999999999", "-1.000000000000001", "9.999999999999999e-1"})
        for (const char* y : {"98303", "-98303", "65535", "-99999"})
            Measure("fp_pow", D(x), D(y));
    // Exponents far outside the ordinary: 2 to the 99999th has over 30,000 digits and overflows,
    // while a base of -1 keeps its magnitude at 1 however large the exponent is.
    Measure("fp_pow", D("2"), D("99999"));
    Measure("fp_pow", D("-1"), D("1e99"));
    Measure("fp_pow", D("2"), D("1234567890123456"));
}

// Random arguments over each function's domain, and the arguments with
// the longest ways (near 1, the range ends, long digit strings).
TEST_F(Budget, ScientificFunctions)
{
    std::mt19937_64 rng(77);
    for (int i = 0; i < 300; ++i) {
        const Dec a = RandomDec(rng, -99, 99, false), b = RandomDec(rng, -99, 99, true);
        // The exponent limit of 2 keeps these below 1000 in magnitude. The functions overflow from
        // about 230 for e^x and from 100 for 10^x, so the draws fall on both sides of the range
        // ends.
        const Dec small = RandomDec(rng, -20, 2, true);
        for (const char* r : {"fp_ln", "fp_log10"})
            Measure(r, a);
        Measure("fp_logab", a, RandomDec(rng, -99, 99, false));
        Measure("fp_exp", small);
        Measure("fp_exp10", small);
        Measure("fp_pow", a, small);
        // The index runs through -10 to 29, with 3 in place of 0, since there is no root of index
        // 0.
        Measure("fp_xroot", D(std::to_string(i % 40 - 10 == 0 ? 3 : i % 40 - 10)), b);
        Measure("fp_xroot", small, a);
        Measure("fp_cbrt", b);
    }
    for (const char* x : {"0.9999999999999999", "1.000000000000001", "9.999999999999999e99",
                          "1e-99", "3.199999999999999", "0.3199999999999999"}) {
        Measure("fp_ln", D(x));
        Measure("fp_log10", D(x));
        Measure("fp_logab", D(x), D("9.999999999999999e99"));
        Measure("fp_cbrt", D(x));
    }
    // The first two lie at the ends of the range of e^x, ln 1e100 and ln 1e-99. The pair near
    // 1.1512925 lies on either side of zero at half of ln 10, and 99.99999999999999 is just under
    // 100, where 10^x overflows.
    for (const char* x : {"230.2585092994045", "-227.9559242064106", "1.151292546497022",
                          "-1.151292546497023", "99.99999999999999", "-99.49999999999999"}) {
        Measure("fp_exp", D(x));
        Measure("fp_exp10", D(x));
    }
    // A base this close to 1 stays in range under huge exponents: to the power 1e15 it is only
    // about e.
    for (const char* y : {"99", "-99", "99.5", "1e15", "-1e15"})
        Measure("fp_pow", D("1.000000000000001"), D(y));
    for (const char* n : {"99", "-99", "3", "0.001"})
        Measure("fp_xroot", D(n), D("9.999999999999999e99"));
    // The longest: exact roots of an index with many bits, 16-digit radicands.
    for (const auto& [n, y] :
         std::vector<std::pair<const char*, const char*>>{{"63", "9.223372036854776e18"},
                                                          {"63", "9.876543210987654e77"},
                                                          {"97", "1.999999999999999e-99"},
                                                          {"31", "2147483648"},
                                                          {"3", "3.199999999999999"}})
        Measure("fp_xroot", D(n), D(y));
    // The last value is 0.125 cubed and so has an exact root; the others are 16-digit radicands
    // close to the range ends.
    for (const char* y : {"1.999999999999999e-97", "-9.999999999999999e98", "1.953125e-3"})
        Measure("fp_cbrt", D(y));
    for (const auto& [x, y] : std::vector<std::pair<const char*, const char*>>{
             {"0.3199999999999999", "-199.9999999999999"},
             {"3.199999999999999", "199.9999999999999"},
             {"1.000000000000001", "1.99999999999999e17"},
             {"9.999999999999999e-99", "-1.000000000000001"}})
        Measure("fp_pow", D(x), D(y));
    for (int i = 0; i < 300; ++i) {
        const int unit = i % 3;
        // Radians stop two decades earlier than degrees and grads, at values below 1e8 instead of
        // 1e10.
        const Dec x = RandomDec(rng, -5, unit == 1 ? 7 : 9);
        for (const char* r : {"fp_sin", "fp_cos", "fp_tan"})
            Measure(r, x, Dec(), unit);
        // ACC carries two units, one in each half: i = 5 gives 0x21. Nine successive rounds go
        // through all nine pairs.
        Measure("fp_angle_cvt", x, Dec(), (i % 3) << 4 | (i / 3) % 3);
    }
    for (int i = 0; i < 300; ++i) {
        const int unit = i % 3;
        // With exponents up to -1, x stays below 1 in magnitude, as fp_asin and fp_acos require.
        const Dec x = RandomDec(rng, -99, -1), y = RandomDec(rng, -20, 20);
        Measure("fp_asin", x, Dec(), unit);
        Measure("fp_acos", x, Dec(), unit);
        Measure("fp_atan", y, Dec(), unit);
        MeasurePair("fp_pol", y, RandomDec(rng, -20, 20), unit);
        MeasurePair("fp_rec", y, RandomDec(rng, -5, unit == 1 ? 7 : 9), unit);
    }
    // 69! is about 1.7e98 and the last factorial in range; 70! passes 1e100, so the loop also
    // takes the overflow.
    for (int n = 0; n <= 70; ++n)
        Measure("fp_fact", D(std::to_string(n)));
    for (int i = 0; i < 200; ++i) {
        // The denominator runs from 1 to 9999, never 0, so the quotient always has a value to hand
        // on.
        const Dec q = D(std::to_string(1 + rng() % 9999)), p = D(std::to_string(rng() % 100000000));
        MeasurePair("fp_tofrac", Div(p, q).value, Dec(), 0);
        MeasurePair("fp_tofrac", RandomDec(rng, -4, 12), Dec(), 0);
    }
    // Fibonacci quotients have the longest continued fractions; 1/9999 and
    // 9998/9999 the largest partial quotients.
    for (const char* x : {"0.6180339887498949", "0.6180469715698393", "1.000100010001e-4",
                          "0.9998999899989999", "0.3819660112501051", "9999.9999"})
        MeasurePair("fp_tofrac", D(x), Dec(), 0);
    for (int i = 0; i < 200; ++i) {
        const Dec x = RandomDec(rng, -99, 99);
        Measure("fp_int", x);
        Measure("fp_fracpart", x);
        Measure("fp_round_digits", x, Dec(), 1 + i % 16);
        Measure("fp_round_fix", x, Dec(), i % 10);
    }
    // Strings of nines make the rounding carry through every kept digit. The digit count covers 1
    // to 16 and the decimal places 0 to 9, of which the first six come twice.
    for (const char* x : {"9.999999999999999", "0.9999999999999999", "9.999999999999999e99"})
        for (int n = 0; n < 16; ++n) {
            Measure("fp_round_digits", D(x), Dec(), n + 1);
            Measure("fp_round_fix", D(x), Dec(), n % 10);
        }
    for (const auto& [n, r] :
         std::vector<std::pair<const char*, const char*>>{{"1000", "500"},
                                                          {"1000", "999"},
                                                          {"1001", "62"},
                                                          {"1001", "63"},
                                                          {"1001", "939"},
                                                          {"9999999999999999", "69"},
                                                          {"9999999999999999", "40"},
                                                          {"1e10", "5e9"},
                                                          {"70", "68"},
                                                          {"1001", "40"},
                                                          {"2000", "1960"}}) {
        // Some pairs mirror each other for combinations: 1001 over 939 equals 1001 over 62, and
        // 2000 over 1960 equals 2000 over 40. Permutations have no such symmetry, so the same
        // pairs differ there.
        Measure("fp_npr", D(n), D(r));
        Measure("fp_ncr", D(n), D(r));
    }
    for (const char* x : {"0.9999999999999999", "-0.9999999999999999", "0.0625", "0.9375"})
        for (int unit = 0; unit < 3; ++unit)
            for (const char* r : {"fp_asin", "fp_acos", "fp_atan"})
                Measure(r, D(x), Dec(), unit);
    // The first is 1e10 degrees expressed in radians and the last is pi / 4. Each also runs under
    // the other units, where it is just a long digit string.
    for (const char* x : {"174532925.1994329", "-9999999999.999999", "0.7853981633974483"})
        for (int unit = 0; unit < 3; ++unit)
            for (const char* r : {"fp_sin", "fp_cos", "fp_tan"})
                Measure(r, D(x), Dec(), unit);
}

TEST_F(Budget, TextWorstCases)
{
    for (const char* x : {"-1.234567891e-9", "-1.234567891e-99", "-9999999999", "0"})
        Measure("fp_fmt", D(x));
    MeasureParse("-1." + std::string(251, '9'));
    MeasureParse("-" + std::string(252, '9'));
    // The longest of the four: 255 characters and the terminating 0 fill banks 8 and 9 to the last
    // cell.
    MeasureParse("-0." + std::string(241, '0') + "1E-" + std::string(8, '9'));
    MeasureParse("-" + std::string(17, '9') + "." + std::string(230, '9') + "E+99");
    // fp_int_a takes its input from this cell and not from a number register, so it is called
    // directly; 0 and 255 are the ends of a byte.
    for (int v : {0, 99, 199, 255}) {
        m.SetData(0x0A, v);
        const int64_t n = m.Call("fp_int_a");
        worst_["fp_int_a"] = std::max(worst_["fp_int_a"], n);
    }
    for (const char* r : {"fp_clr_a", "fp_clr_b", "fp_mov_ab", "fp_mov_ba", "fp_swap", "fp_ld_a",
                          "fp_ld_b", "fp_st_a", "fp_st_b", "fp_ldk_a", "fp_ldk_b"}) {
        m.SetData(0x04, 0x80);
        worst_[r] = std::max(worst_[r], m.Call(r));
    }
}

} // namespace
} // namespace fwmath
