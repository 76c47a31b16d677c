// Logarithms, exponentials, powers and roots against MPFR: thousands of
// random arguments over each function's whole domain plus the edges, every
// shown digit right, the error in units of the 16th digit reported; and
// tables of the exact cases and of the domain errors.
#include "FwMathTest.h"
#include "MpfrRef.h"

#include <cstdlib>
#include <functional>
#include <iostream>

namespace fwmath {
namespace {

// Random arguments per function: fewer under the sanitizers, which run the
// emulated CPU ten times slower; FWMATH_ARGUMENTS overrides.
int ArgumentCount()
{
    // Sets n for the random loops below. RealPowers also derives its negative-base loop from it: n
    // / 10 turns 2000 into 200 and 150 into 15.
    return RandomArgumentCount(2000, 150);
}

using Ref = std::function<Mp(const Dec& a, const Dec& b)>;

// Fixture for the MPFR comparisons. Check passes acc_ on and counts failures_, the loops poll
// Enough(), and Report prints and resets both, so it has to follow the loop of one routine and
// precede that of the next. GoogleTest builds a new fixture object per test, so each test starts
// from the same seed whatever ran before it.
class Elementary : public FwMathTest
{
protected:
    // One argument pair against the reference.
    void Check(const std::string& routine, const Dec& a, const Dec& b, const Ref& ref,
               double maxUnits, bool exactZero = false)
    {
        const Outcome got = Run(routine, a, b);
        const std::string what = routine + "(" + ToString(a) + ", " + ToString(b) + ")";
        // The reference is evaluated whatever the status was, so ref must also cope with arguments
        // whose result lies outside the decimal range.
        const Mp want = ref(a, b);
        if (!CheckAgainst(what, got.status, got.value, want, exactZero, maxUnits, acc_))
            ++failures_;
        // Underflow is left out because it puts zero in FA, as ExpectError requires; after other
        // errors the first operand must still be there.
        if (got.status != kOk && got.status != kUnderflow && got.value != a)
            ADD_FAILURE() << what << ": FA changed on an error";
    }
    // A domain error (or another error status) with FA kept.
    void ExpectError(const std::string& routine, const Dec& a, const Dec& b, int status)
    {
        const Outcome got = Run(routine, a, b);
        EXPECT_EQ(got.status, status)
            << routine << "(" << ToString(a) << ", " << ToString(b) << ")";
        if (status != kUnderflow)
            EXPECT_EQ(got.value, a) << routine << ": FA changed on an error";
        else
            EXPECT_TRUE(got.value.IsZero());
    }
    // Both sides are compared as text after want has gone through D too, so the spelling of the
    // expected number does not matter. One-operand routines get "0" for b.
    void ExpectExact(const std::string& routine, const char* a, const char* b, const char* want)
    {
        const Outcome got = Run(routine, D(a), D(b));
        EXPECT_EQ(got.status, kOk) << routine << "(" << a << ", " << b << ")";
        EXPECT_EQ(ToString(got.value), ToString(D(want)))
            << routine << "(" << a << ", " << b << ")";
    }
    // Ends a random loop after ten failures, so that a broken routine does not flood the log. The
    // count runs from the last Report.
    bool Enough() const { return failures_ >= 10; }
    void Report(const std::string& name)
    {
        std::cout << "  " << acc_.Summary(name) << "\n";
        acc_ = Accuracy();
        failures_ = 0;
    }

    std::mt19937_64 rng{2026};
    Accuracy acc_;
    int failures_ = 0;
};

Mp Ln(const Dec& x)
{
    // The operand is converted and then overwritten by its own logarithm; MPFR allows input and
    // output to be the same variable. The other references work in place in the same way.
    Mp out(x);
    mpfr_log(out.get(), out.get(), MPFR_RNDN);
    return out;
}

Mp Log10(const Dec& x)
{
    Mp out(x);
    mpfr_log10(out.get(), out.get(), MPFR_RNDN);
    return out;
}

// A number 1 + d or 1 - d with d = k x 10^-j: the arguments near 1.
Dec NearOne(std::mt19937_64& rng)
{
    // j runs from 1 to 16. At j = 1, d stays below 1, so 1 - d is still positive and a valid
    // argument of a logarithm. At j = 16 the sum is rounded to 16 digits, and d = 3e-16 gives 1 +
    // d = 1 exactly; callers therefore have to expect the value 1 itself.
    const int j = int(rng() % 16) + 1;
    Dec d = RandomDec(rng, -j, -j, false);
    return (rng() & 1) ? Add(D("1"), d).value : Sub(D("1"), d).value;
}

double Uniform(std::mt19937_64& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// A 16-digit number near the double v.
Dec Near(double v)
{
    char text[64];
    // One digit before the point and 15 after it make the 16 significant digits a Dec holds:
    // 230.26 becomes 2.302600000000000e+02.
    std::snprintf(text, sizeof text, "%.15e", v);
    return D(text);
}

TEST_F(Elementary, NaturalLogarithm)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        // A quarter of the arguments lie near 1, where ln x passes through zero and a small
        // absolute error becomes a large relative one. NearOne can return exactly 1, hence the
        // exact-zero flag in the call.
        const Dec x = i % 4 == 0 ? NearOne(rng) : RandomDec(rng, -99, 99, false);
        Check(
            "fp_ln", x, Dec(), [](const Dec& a, const Dec&) { return Ln(a); }, 6, x == D("1"));
    }
    // Both ends of the range, the two neighbours of 1, and pairs one unit of the 16th digit apart,
    // such as 3.199999999999999 and 3.2, so that a jump between adjacent arguments would show.
    for (const char* x :
         {"1", "10", "9.999999999999999e99", "1e-99", "0.9999999999999999", "1.000000000000001",
          "3.199999999999999", "3.2", "0.32", "0.3199999999999999", "2.718281828459045", "0.99",
          "1.1", "1.099999999999999"})
        Check(
            "fp_ln", D(x), Dec(), [](const Dec& a, const Dec&) { return Ln(a); }, 6,
            D(x) == D("1"));
    Report("fp_ln");
    for (const char* x : {"0", "-1", "-1e-99", "-9.999999999999999e99"})
        ExpectError("fp_ln", D(x), Dec(), kDomain);
    ExpectExact("fp_ln", "1", "0", "0");
}

TEST_F(Elementary, CommonLogarithm)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        const Dec x = i % 4 == 0 ? NearOne(rng) : RandomDec(rng, -99, 99, false);
        Check(
            "fp_log10", x, Dec(), [](const Dec& a, const Dec&) { return Log10(a); }, 6,
            x == D("1"));
    }
    Report("fp_log10");
    // Powers of ten have integer logarithms, so no error is allowed here: 1e-99 must give exactly
    // -99, and e = 0 covers log 1 = 0.
    for (int e = -99; e <= 99; ++e) {
        const std::string x = "1e" + std::to_string(e);
        ExpectExact("fp_log10", x.c_str(), "0", std::to_string(e).c_str());
    }
    for (const char* x : {"0", "-10"})
        ExpectError("fp_log10", D(x), Dec(), kDomain);
}

TEST_F(Elementary, LogarithmToABase)
{
    // The base is the first operand and the argument the second: log_a(b) = ln b / ln a.
    const Ref ref = [](const Dec& a, const Dec& b) {
        Mp out = Ln(b);
        mpfr_div(out.get(), out.get(), Ln(a).get(), MPFR_RNDN);
        return out;
    };
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        // The strides 5 and 3 are coprime, so base and argument are near 1 separately and,
        // whenever i is a multiple of 15, together.
        const Dec a = i % 5 == 0 ? NearOne(rng) : RandomDec(rng, -99, 99, false);
        const Dec b = i % 3 == 0 ? NearOne(rng) : RandomDec(rng, -99, 99, false);
        // ln 1 = 0 would make the reference divide by zero; base 1 is tested as a domain error
        // below.
        if (a == D("1"))
            continue;
        Check("fp_logab", a, b, ref, 10, b == D("1"));
    }
    Report("fp_logab");
    ExpectExact("fp_logab", "10", "1000", "3");
    ExpectExact("fp_logab", "2", "1", "0");
    // A base below 1 turns the sign: 20 / -5 = -4.
    ExpectExact("fp_logab", "1e-5", "1e20", "-4");
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"1", "5"}, {"0", "5"}, {"-2", "8"}, {"2", "0"}, {"2", "-8"}, {"1", "1"}})
        ExpectError("fp_logab", D(a), D(b), kDomain);
}

Mp Exp(const Dec& x)
{
    Mp out(x);
    mpfr_exp(out.get(), out.get(), MPFR_RNDN);
    return out;
}

TEST_F(Elementary, Exponential)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        Dec x;
        switch (i % 4) {
        case 0: x = RandomDec(rng, -99, 0); break;           // near 0
        // The results fit between ln 1e-99 = -227.956 and ln 1e100 = 230.2585, so this interval
        // runs slightly past both ends and also reaches the switch to underflow and overflow.
        case 1: x = Near(Uniform(rng, -228, 230.26)); break; // the whole range
        case 2: x = Near(Uniform(rng, -3, 3)); break;
        default: x = RandomDec(rng, 0, 2); break; // and beyond it
        }
        Check(
            "fp_exp", x, Dec(), [](const Dec& a, const Dec&) { return Exp(a); }, 6);
    }
    // The first four straddle the limits. 100 ln 10 = 230.25850929940457, so an argument ending in
    // 045 still fits and one ending in 046 overflows; -99 ln 10 = -227.95592420641052 lies between
    // -227.9559242064105 and -227.9559242064106 in the same way. The pair near 1.1513 lies on
    // either side of ln 10 / 2 in magnitude.
    for (const char* x : {"230.2585092994045", "230.2585092994046", "-227.9559242064105",
                          "-227.9559242064106", "-227.95592420641", "1", "-1", "1e-99", "-1e-99",
                          "1.151292546497022", "-1.151292546497023", "999.9999999999999"})
        Check(
            "fp_exp", D(x), Dec(), [](const Dec& a, const Dec&) { return Exp(a); }, 6);
    Report("fp_exp");
    for (const char* x : {"1000", "9.999999999999999e99"})
        ExpectError("fp_exp", D(x), Dec(), kOverflow);
    for (const char* x : {"-1000", "-9.999999999999999e99"})
        ExpectError("fp_exp", D(x), Dec(), kUnderflow);
    ExpectExact("fp_exp", "0", "0", "1");
}

Mp Exp10(const Dec& x)
{
    Mp out(x);
    mpfr_exp10(out.get(), out.get(), MPFR_RNDN);
    return out;
}

TEST_F(Elementary, PowerOfTen)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        const Dec x = i % 3 == 0 ? RandomDec(rng, -99, 1) : Near(Uniform(rng, -99.5, 100.1));
        Check(
            "fp_exp10", x, Dec(), [](const Dec& a, const Dec&) { return Exp10(a); }, 6);
    }
    Report("fp_exp10");
    // Steps of 7 from -99 end at 97 and pass from -1 to 6, so the exponents 0 and 2 get lines of
    // their own.
    for (int e = -99; e <= 99; e += 7) {
        const std::string x = std::to_string(e), want = "1e" + x;
        ExpectExact("fp_exp10", x.c_str(), "0", want.c_str());
    }
    ExpectExact("fp_exp10", "0", "0", "1");
    ExpectExact("fp_exp10", "2", "0", "100");
    ExpectError("fp_exp10", D("100"), Dec(), kOverflow);
    ExpectError("fp_exp10", D("-100"), Dec(), kUnderflow);
    // One unit of the 16th digit below -99 is already too small: the true result is just under
    // 1e-99.
    ExpectError("fp_exp10", D("-99.00000000000001"), Dec(), kUnderflow);
}

// x^y and the roots take y ln x beyond 16 digits: a few units of the 16th
// digit however large y ln x is.
constexpr double kPowerUnits = 16;

Mp Pow(const Dec& x, const Dec& y)
{
    Mp out(x);
    mpfr_pow(out.get(), out.get(), Mp(y).get(), MPFR_RNDN);
    return out;
}

TEST_F(Elementary, RealPowers)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        const Dec x = i % 4 == 0 ? NearOne(rng) : RandomDec(rng, -30, 30, false);
        // y so that |y ln x| stays about within the range, sometimes beyond
        const double lnx =
            std::fabs(double(ToLongDouble(x) > 0 ? logl(ToLongDouble(x)) : 0)) + 1e-300;
        // Keeps |y ln x| within 240, a little more than the 230.26 at which the result overflows.
        // For x = 10, ln x = 2.3026 and y stays within about 104. For x = 1 the added 1e-300
        // prevents a division by zero, and the cap of 1e15 takes over.
        const double limit = std::min(1e15, 240 / lnx);
        Dec y = Near(Uniform(rng, -limit, limit));
        // Small exponents, which the wide interval above would seldom produce; the result is then
        // often close to 1.
        if (i % 5 == 0)
            y = RandomDec(rng, -20, 0);
        Check("fp_pow", x, y, Pow, kPowerUnits);
    }
    // Negative bases with integer powers beyond the integer power's range.
    for (int i = 0; i < n / 10 && !Enough(); ++i) {
        Dec x = NearOne(rng);
        x.neg = true;
        // Integers from -1000000 to 999999. y has to be an integer here, since a negative base has
        // no real power otherwise; its parity decides the sign of the result.
        const Dec y = D(std::to_string(int(rng() % 2000000) - 1000000));
        Check("fp_pow", x, y, Pow, kPowerUnits);
    }
    Report("fp_pow");
    ExpectExact("fp_pow", "4", "0.5", "2");
    ExpectExact("fp_pow", "1.1", "2", "1.21");
    ExpectExact("fp_pow", "2", "10", "1024");
    ExpectExact("fp_pow", "-2", "3", "-8");
    ExpectExact("fp_pow", "1", "1234.5", "1");
    ExpectExact("fp_pow", "0", "2.5", "0");
    ExpectError("fp_pow", D("0"), D("0"), kDomain);
    ExpectError("fp_pow", D("0"), D("-2.5"), kDivideByZero);
    ExpectError("fp_pow", D("-2"), D("0.5"), kDomain);
    ExpectError("fp_pow", D("-2"), D("123456.5"), kDomain);
    ExpectError("fp_pow", D("10"), D("100.5"), kOverflow);
    ExpectError("fp_pow", D("10"), D("-100.5"), kUnderflow);
    // y ln x is about -2.28e101 here, itself beyond the largest number of 9.999999999999999e99.
    // The sign still has to pick the right error: underflow here, overflow for -1e99.
    ExpectError("fp_pow", D("1e-99"), D("1e99"), kUnderflow);
    ExpectError("fp_pow", D("1e-99"), D("-1e99"), kOverflow);
}

// The a-th root of b: negative b with an odd integer index.
Mp Root(const Dec& a, const Dec& b)
{
    // Works on |b| and puts the sign back at the end, because mpfr_pow gives NaN for a negative
    // base with a fractional exponent: the cube root of -8 is -(8^(1/3)) = -2. Nothing here checks
    // that the index is odd; the caller must see to it.
    Mp inv(1);
    mpfr_div(inv.get(), inv.get(), Mp(a).get(), MPFR_RNDN);
    Mp out(b);
    // The sign has to be read before mpfr_abs overwrites out.
    const bool neg = mpfr_sgn(out.get()) < 0;
    mpfr_abs(out.get(), out.get(), MPFR_RNDN);
    mpfr_pow(out.get(), out.get(), inv.get(), MPFR_RNDN);
    if (neg)
        mpfr_neg(out.get(), out.get(), MPFR_RNDN);
    return out;
}

TEST_F(Elementary, Roots)
{
    const int n = ArgumentCount();
    for (int i = 0; i < n && !Enough(); ++i) {
        // Indices from -20 to 99. Oddness is tested below as k % 2 != 0, since in C++ a negative
        // odd k leaves -1, not 1.
        const int k = int(rng() % 120) - 20;
        Dec index = D(std::to_string(k));
        Dec y = RandomDec(rng, -99, 99, false);
        // A random index is in general no integer, so the radicand stays positive in this branch.
        if (i % 3 == 0)
            index = RandomDec(rng, -3, 3, true);
        else if (k % 2 != 0 && (rng() & 1))
            y.neg = true; // an odd index takes a negative radicand
        // k can be 0, for which 1/a does not exist; the error table below has that case.
        if (index.IsZero())
            continue;
        Check("fp_xroot", index, y, Root, kPowerUnits);
    }
    Report("fp_xroot");
    // Report has just cleared the failure count, so this loop runs even if the one above gave up
    // early.
    for (int i = 0; i < n && !Enough(); ++i) {
        const Dec y = RandomDec(rng, -99, 99, true);
        Check(
            "fp_cbrt", y, Dec(), [](const Dec& a, const Dec&) { return Root(D("3"), a); },
            kPowerUnits);
    }
    Report("fp_cbrt");
    ExpectExact("fp_xroot", "3", "8", "2");
    ExpectExact("fp_xroot", "3", "-8", "-2");
    ExpectExact("fp_xroot", "2", "16", "4");
    ExpectExact("fp_xroot", "5", "-32", "-2");
    ExpectExact("fp_xroot", "4", "1.2", "1.046635139392106"); // not exact: rounded
    ExpectExact("fp_xroot", "-2", "4", "0.5");
    ExpectExact("fp_xroot", "3", "0", "0");
    ExpectExact("fp_cbrt", "27", "0", "3");
    ExpectExact("fp_cbrt", "-8", "0", "-2");
    ExpectExact("fp_cbrt", "1.728", "0", "1.2");
    ExpectExact("fp_cbrt", "1e99", "0", "1e33");
    ExpectExact("fp_cbrt", "0", "0", "0");
    ExpectExact("fp_cbrt", "-1e-99", "0", "-1e-33");
    // A negative radicand fails with an even index and with a fractional one. A negative root of
    // zero is 1/0, and an index of 1e-99 asks for 10^(1e99), so the sign of the index selects
    // overflow or underflow.
    for (const auto& [a, b, st] :
         std::vector<std::tuple<const char*, const char*, int>>{{"0", "8", kDomain},
                                                                {"2", "-4", kDomain},
                                                                {"3.5", "-8", kDomain},
                                                                {"4", "-16", kDomain},
                                                                {"-3", "0", kDivideByZero},
                                                                {"1e-99", "10", kOverflow},
                                                                {"-1e-99", "10", kUnderflow}})
        ExpectError("fp_xroot", D(a), D(b), st);
}

} // namespace
} // namespace fwmath

namespace fwmath {
namespace {

// The library's constants are pi and e correctly rounded to 16 digits.
TEST_F(Elementary, ConstantsPiAndE)
{
    for (const char* name : {"fpk_pi", "fpk_e"}) {
        // Symbol counts 16-bit program words while the table pointer counts bytes, hence the
        // factor 2. The pointer is split into low, middle and high byte: 0x12345 goes in as 0x45,
        // 0x23, 0x01. It is set anew for each constant because the load advances it.
        const int64_t at = m.Symbol(name) * 2;
        m.SetData(0x0B, int(at & 0xFF));
        m.SetData(0x0C, int((at >> 8) & 0xFF));
        m.SetData(0x0D, int(at >> 16));
        const Dec got = Unpack(RunPacked("fp_ldk_a", Packed{}, Packed{}).raw);
        Mp want;
        // MPFR has a function for pi but none for e, so e is computed as exp(1).
        if (std::string(name) == "fpk_pi")
            mpfr_const_pi(want.get(), MPFR_RNDN);
        else
            mpfr_exp(want.get(), Mp(1).get(), MPFR_RNDN);
        Accuracy acc;
        // Half a unit of the 16th digit is the bound that correct rounding keeps, much tighter
        // than the limits of the computed functions above.
        EXPECT_TRUE(CheckAgainst(name, kOk, got, want, false, 0.5, acc)) << name;
    }
}

} // namespace
} // namespace fwmath
