// Σ(, d/dx( and AC during a long computation, read back from the display and
// checked against MPFR (sums exactly, derivatives at 256 bits).
#include "CalcTest.h"
#include "NormText.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdio>
#include <functional>
#include <string>

namespace fwcalc {
namespace {

// Enters sums, derivatives and integrals as key scripts and checks the shown text against exact
// values or MPFR references. Sums must match their expected text exactly. For derivatives and
// integrals each table row computes a 256-bit reference, and DigitsRight accepts a result that
// shows fewer digits as long as those are right, while a count of full-length results keeps the
// accuracy up. The last tests interrupt long computations with AC, check that the entry comes back
// and, in part, that X has kept its value.
class Calculus : public CalcTest
{
protected:
    static std::string Error(const Screen& s)
    {
        // The position only tells whether there is a message; the text is then cut from the first
        // nonblank, because the row is padded on the left to centre it. Without a message the
        // result is empty, which callers compare with "".
        const auto at = s.rows[1].find("ERROR");
        return at == std::string::npos ? std::string()
                                       : s.rows[1].substr(s.rows[1].find_first_not_of(' '));
    }
};

// Owns one 256-bit MPFR number, freed when it goes out of scope. Copying is deleted because an
// mpfr_t points to its digits, and two copies would free the same memory.
struct Mp
{
    mpfr_t v;
    // mpfr_init2 leaves the value NaN, so a number made this way has to be set before it is read.
    Mp() { mpfr_init2(v, 256); }
    explicit Mp(double d) : Mp() { mpfr_set_d(v, d, MPFR_RNDN); }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
};

using RealFn = std::function<void(mpfr_t y, const mpfr_t x)>;

std::string Shown(const mpfr_t v)
{
    bool nearTie = false;
    std::string t = NormText(v, &nearTie);
    // An empty text matches no digits on the screen, so near a rounding boundary DigitsRight falls
    // through to its numeric comparison.
    return nearTie ? std::string() : t;
}

// The shown text agrees with the reference in every digit it shows: the
// same text, or fewer digits that are the reference rounded to them.
bool DigitsRight(const std::string& shown, const mpfr_t ref)
{
    if (shown == Shown(ref))
        return true;
    // Fewer digits: the value shown must be within half a unit of its last
    // digit of the reference.
    std::string t = shown;
    // Splits "1.25 x10 -12" into the mantissa "1.25" and the exponent "-12"; in fixed notation exp
    // stays empty.
    std::string exp;
    const auto x = t.find(" x10 ");
    if (x != std::string::npos) {
        exp = t.substr(x + 5);
        t = t.substr(0, x);
    }
    Mp v, half, d;
    // Joined again with an e, as in "1.25e-12", the form mpfr_set_str reads.
    mpfr_set_str(v.v, (t + (exp.empty() ? "" : "e" + exp)).c_str(), 10, MPFR_RNDN);
    const auto dot = t.find('.');
    const int places = dot == std::string::npos ? 0 : int(t.size() - dot - 1);
    // Half a unit of the last shown digit: "1.25 x10 -12" has two places, so the exponent is -2 -
    // 1 - 12 and the tolerance 5e-15.
    mpfr_set_str(half.v,
                 ("5e" + std::to_string(-places - 1 + (exp.empty() ? 0 : std::stoi(exp)))).c_str(),
                 10, MPFR_RNDN);
    mpfr_sub(d.v, v.v, ref, MPFR_RNDN);
    mpfr_abs(d.v, d.v, MPFR_RNDN);
    // For a reference of 1/3, "0.3" passes with a difference of 0.033 against 0.05, and "0.4"
    // fails with 0.067. How few digits are shown is not limited here; the tests do that with their
    // count.
    return mpfr_cmp(d.v, half.v) <= 0;
}

// --- Σ ---------------------------------------------------------------------------

TEST_F(Calculus, SumsOverIntegersMatchExactSums)
{
    const struct
    {
        // The term in x, the first and the last x, separated by Shift RPar, which types the comma.
        const char* keys;
        // The result as text, or the error message without its leading blanks. A first x above the
        // last gives 0, the empty sum, while a fractional bound, too many terms or a division by
        // zero in one term give a Math ERROR. A missing bound or a sum inside a sum gives a Syntax
        // ERROR.
        const char* want;
    } table[] = {
        {"Sum VarX Shift RPar 1 Shift RPar 1 0 0 RPar Equ", "5050"},
        {"Sum VarX PowX2 Shift RPar 1 Shift RPar 1 0 Equ", "385"},
        {"Sum VarX Shift PowX2 Shift RPar 1 Shift RPar 2 0 RPar Equ", "44100"},
        {"Sum 2 VarX Add 1 Shift RPar 0 Shift RPar 4 9 RPar Equ", "2500"},
        {"Sum VarX Sub 5 Shift RPar Neg 1 0 Shift RPar 1 0 RPar Equ", "-105"},
        {"Sum 1 Shift RPar 1 Shift RPar 1 0 0 0 RPar Equ", "1000"},
        {"Sum VarX PowXY 4 Shift RPar 1 Shift RPar 3 0 RPar Equ", "5273999"},
        {"Sum 2 PowXY VarX Shift RPar 0 Shift RPar 3 0 RPar Equ", "2147483647"},
        {"Sum VarX Inv Shift RPar 1 Shift RPar 1 0 RPar Equ", "2.928968254"},
        {"Sum 1 Div VarX PowX2 Shift RPar 1 Shift RPar 2 0 0 RPar Equ", "1.639946546"},
        {"Sum LPar Neg 1 RPar PowXY VarX Div LPar 2 VarX Add 1 RPar Shift RPar 0 Shift RPar 1 0 0 "
         "RPar Equ",
         "0.7878733503"},
        {"Sum 1 Div VarX Shift Inv Shift RPar 0 Shift RPar 1 5 RPar Equ", "2.718281828"},
        {"Sum VarX PowX2 Sub VarX Shift RPar 1 Shift RPar 2 5 RPar Equ", "5200"},
        {"Sum 3 VarX Sub 2 Shift RPar 1 Shift RPar 6 0 RPar Equ", "5370"},
        {"Sum 1 Div LPar VarX LPar VarX Add 1 RPar RPar Shift RPar 1 Shift RPar 9 9 RPar Equ",
         "0.99"},
        {"Sum 1 Div 2 PowXY VarX Shift RPar 1 Shift RPar 2 0 RPar Equ", "0.9999990463"},
        {"Sum VarX Div 2 PowXY VarX Shift RPar 1 Shift RPar 3 0 RPar Equ", "1.99999997"},
        {"Sum LPar 2 Frac 3 RPar PowXY VarX Shift RPar 0 Shift RPar 1 0 RPar Equ", "2.96531694"},
        {"Sum VarX Shift Inv Shift RPar 1 Shift RPar 1 0 RPar Equ", "4037913"},
        {"Sum 1 Div VarX Shift PowX2 Shift RPar 1 Shift RPar 5 0 RPar Equ", "1.201860863"},
        {"Sum LPar Neg 1 RPar PowXY VarX Mul VarX Shift RPar 1 Shift RPar 1 0 0 RPar Equ", "50"},
        {"Sum 1 Div LPar 4 VarX PowX2 Sub 1 RPar Shift RPar 1 Shift RPar 1 0 0 RPar Equ",
         "0.4975124378"},
        {"Sum VarX Shift RPar 1 Shift RPar 1 0 0 0 RPar Equ", "500500"},
        {"Sum VarX PowX2 Shift RPar 1 Shift RPar 1 0 0 RPar Equ", "338350"},
        {"Sum VarX Shift RPar 1 Shift RPar 5 RPar Equ", "15"},
        {"Sum VarX Shift RPar 5 Shift RPar 1 RPar Equ", "0"},
        {"2 Sum VarX Shift RPar 1 Shift RPar 4 RPar Add 1 Equ", "21"},
        {"Sum VarX Shift RPar 1 Dot 5 Shift RPar 4 RPar Equ", "Math ERROR"},
        {"Sum VarX Shift RPar 1 Shift RPar 2 x10 6 RPar Equ", "Math ERROR"},
        {"Sum VarX Shift RPar 1 RPar Equ", "Syntax ERROR"},
        {"Sum Sum VarX Shift RPar 1 Shift RPar 2 RPar Shift RPar 1 Shift RPar 2 RPar Equ",
         "Syntax ERROR"},
        {"Sum 1 Div LPar VarX Sub 3 RPar Shift RPar 1 Shift RPar 5 RPar Equ", "Math ERROR"},
    };
    m.ResetEventCount();
    for (const auto& c : table) {
        SCOPED_TRACE(c.keys);
        // AC first clears the entry or the error message that the previous row left.
        const Screen s = Keys(std::string("AC ") + c.keys);
        const std::string want = c.want;
        if (want.find("ERROR") != std::string::npos)
            EXPECT_EQ(Error(s), want);
        else
            EXPECT_EQ(s.result, want);
    }
    Keys("AC Sum VarX Shift RPar 1 Shift RPar 1 0 0 RPar Equ");
    // LastEvent is the cost of the = key, the last one of the script, and so of the whole sum.
    std::printf("Σ of 100 terms: %lld instructions\n", static_cast<long long>(m.LastEvent()));
    EXPECT_LT(m.LastEvent(), 5000000);
}

TEST_F(Calculus, TheSumsXIsItsOwn)
{
    // Stores 7 in X, which the sum also uses as its running variable.
    Keys("7 Shift RCL VarX");
    // 1 + 2 + 3 + 7: the X after the sum must again be the stored one, within the same entry.
    EXPECT_EQ(Keys("AC Sum VarX Shift RPar 1 Shift RPar 3 RPar Add VarX Equ").result, "13");
    EXPECT_EQ(Keys("AC VarX Equ").result, "7") << "X as it was";
}

// --- d/dx ------------------------------------------------------------------------

struct DiffCase
{
    const char* f; // keys
    // Single characters separated by blanks, with "." for the point and a leading Neg for a minus;
    // the test derives both the keys and the number from it.
    const char* a; // typed
    // Receives the point as x and writes the derivative there into y.
    RealFn ref;    // f'
};

void Set(mpfr_t y, const char* t)
{
    // Rounds to the precision of y. Constants of about 40 digits are enough, since NormText looks
    // no further than the 22nd digit.
    mpfr_set_str(y, t, 10, MPFR_RNDN);
}

TEST_F(Calculus, DerivativesShowOnlyRightDigits)
{
    using M = mpfr_t;
    // The references are closed forms, worked out by hand, and not numeric derivatives. The table
    // includes points where the derivative is 0, where cancellation would show as stray digits,
    // and a large point, x = 1000.
    const DiffCase cases[] = {
        {"VarX PowXY 3", "2", [](M y, const M) { Set(y, "12"); }},
        {"VarX PowX2", "0", [](M y, const M) { Set(y, "0"); }},
        {"VarX PowX2", "3", [](M y, const M) { Set(y, "6"); }},
        {"Sin VarX RPar", "0", [](M y, const M) { Set(y, "1"); }},
        {"Sin VarX RPar", "1", [](M y, const M x) { mpfr_cos(y, x, MPFR_RNDN); }},
        {"Cos VarX RPar", "0 . 5",
         [](M y, const M x) {
             mpfr_sin(y, x, MPFR_RNDN);
             // The derivative of the cosine is minus the sine.
             mpfr_neg(y, y, MPFR_RNDN);
         }},
        {"Shift Ln VarX RPar", "1", [](M y, const M x) { mpfr_exp(y, x, MPFR_RNDN); }},
        {"Shift Ln VarX RPar", "5", [](M y, const M x) { mpfr_exp(y, x, MPFR_RNDN); }},
        {"Ln VarX RPar", "2", [](M y, const M x) { mpfr_ui_div(y, 1, x, MPFR_RNDN); }},
        {"Ln VarX RPar", "0 . 1", [](M y, const M x) { mpfr_ui_div(y, 1, x, MPFR_RNDN); }},
        {"Sqrt VarX RPar", "4", [](M y, const M) { Set(y, "0.25"); }},
        {"VarX Inv", "2", [](M y, const M) { Set(y, "-0.25"); }},
        {"1 Div LPar 1 Add VarX PowX2 RPar", "1", [](M y, const M) { Set(y, "-0.5"); }},
        {"Tan VarX RPar", "0 . 3",
         [](M y, const M x) {
             // The derivative of the tangent is the square of the secant.
             mpfr_sec(y, x, MPFR_RNDN);
             mpfr_sqr(y, y, MPFR_RNDN);
         }},
        {"VarX PowXY VarX", "2",
         [](M y, const M x) {
             // The derivative of x^x is x^x (ln x + 1). The bracket needs a number of its own,
             // because y takes the power.
             Mp l;
             mpfr_log(l.v, x, MPFR_RNDN);
             mpfr_add_ui(l.v, l.v, 1, MPFR_RNDN);
             mpfr_pow(y, x, x, MPFR_RNDN);
             mpfr_mul(y, y, l.v, MPFR_RNDN);
         }},
        {"Shift Ln Neg VarX PowX2 RPar", "1",
         [](M y, const M) { Set(y, "-0.73575888234288464319104754032292173491"); }},
        {"VarX Shift PowX2 Sub 3 VarX", "1", [](M y, const M) { Set(y, "0"); }},
        {"Optn 1 VarX RPar", "1", [](M y, const M x) { mpfr_cosh(y, x, MPFR_RNDN); }},
        {"Optn 3 VarX RPar", "0 . 5",
         [](M y, const M x) {
             // The derivative of the hyperbolic tangent is the square of the hyperbolic secant.
             mpfr_sech(y, x, MPFR_RNDN);
             mpfr_sqr(y, y, MPFR_RNDN);
         }},
        {"Shift Sin VarX RPar", "0 . 5",
         [](M y, const M) { Set(y, "1.1547005383792515290182975610039149112953"); }},
        {"Shift Tan VarX RPar", "1", [](M y, const M) { Set(y, "0.5"); }},
        {"VarX PowXY 5 Sub 2 VarX PowX2", "1 . 5", [](M y, const M) { Set(y, "19.3125"); }},
        {"Sqrt 1 Add VarX PowX2 RPar", "2",
         [](M y, const M) { Set(y, "0.894427190999915878563669467492510494329"); }},
        {"VarX Ln VarX RPar", "3",
         [](M y, const M x) {
             mpfr_log(y, x, MPFR_RNDN);
             mpfr_add_ui(y, y, 1, MPFR_RNDN);
         }},
        {"Sin VarX RPar PowX2", "1",
         [](M y, const M x) {
             // The derivative 2 sin x cos x equals sin 2x, which needs a single function call.
             mpfr_mul_ui(y, x, 2, MPFR_RNDN);
             mpfr_sin(y, y, MPFR_RNDN);
         }},
        {"Shift Ln VarX RPar Sin VarX RPar", "0", [](M y, const M) { Set(y, "1"); }},
        {"1 0 0 VarX PowX2", "1 0 0 0", [](M y, const M) { Set(y, "200000"); }},
        {"VarX PowXY 3", "Neg 2", [](M y, const M) { Set(y, "12"); }},
        {"LogXY VarX RPar", "1 0",
         [](M y, const M) { Set(y, "0.04342944819032518276511289189166050822944"); }},
        {"Cos VarX RPar Shift Ln VarX RPar", "2",
         [](M y, const M x) {
             // The derivative is e^x (cos x - sin x); s holds the sine first and is reused for e^x
             // once the difference is in y.
             Mp s, c;
             mpfr_sin(s.v, x, MPFR_RNDN);
             mpfr_cos(c.v, x, MPFR_RNDN);
             mpfr_sub(y, c.v, s.v, MPFR_RNDN);
             mpfr_exp(s.v, x, MPFR_RNDN);
             mpfr_mul(y, y, s.v, MPFR_RNDN);
         }},
    };
    // MPFR's trigonometric functions work in radians, so the rows with Sin, Cos and Tan match only
    // in this mode.
    Keys("Shift Menu 2"); // radians
    // Comes after the mode keys, so that the longest event is one from the table rows.
    m.ResetEventCount();
    int full = 0;
    for (const DiffCase& c : cases) {
        std::string aKeys = c.a, aText;
        for (char ch : aKeys)
            if (ch != ' ')
                aText += ch == 'N' ? std::string() : std::string(1, ch);
        // The sign is taken from the word Neg, since the loop below keeps only digits and the
        // point: "Neg 2" gives "2" and then "-2".
        const bool negative = aKeys.rfind("Neg", 0) == 0;
        std::string digits;
        for (char ch : aKeys)
            if ((ch >= '0' && ch <= '9') || ch == '.')
                digits += ch;
        if (negative)
            digits = "-" + digits;
        // The key script of the same point: "0 . 5" becomes "0 Dot 5", while blanks, digits and
        // the letters of Neg pass through unchanged.
        std::string typedA;
        for (const char* p = c.a; *p; ++p)
            typedA += *p == '.'   ? std::string("Dot")
                      : *p == ' ' ? std::string(" ")
                                  : std::string(1, *p);
        SCOPED_TRACE(std::string(c.f) + " at " + digits);
        Mp x, y;
        mpfr_set_str(x.v, digits.c_str(), 10, MPFR_RNDN);
        // The reference gets the point from the same text as the calculator, so the two cannot
        // drift apart.
        c.ref(y.v, x.v);
        // Builds d/dx(f,a): Shift Sum opens it, Shift RPar types the comma.
        const Screen s =
            Keys("AC Shift Sum " + std::string(c.f) + " Shift RPar " + typedA + " RPar Equ");
        EXPECT_EQ(Error(s), "");
        EXPECT_TRUE(DigitsRight(s.result, y.v)) << s.result << " vs " << Shown(y.v);
        // Counts the results that match the reference text in full, not just in the digits shown.
        full += s.result == Shown(y.v);
    }
    std::printf("d/dx: %d of %zu show all 10 digits; longest %lld instructions\n", full,
                sizeof cases / sizeof cases[0], static_cast<long long>(m.LongestEvent()));
    EXPECT_LT(m.LongestEvent(), 5000000);
    // DigitsRight would let very short results pass, so this bound catches a loss of accuracy that
    // leaves the shown digits right.
    EXPECT_GE(full, 20);
}

TEST_F(Calculus, DerivativeExamplesAndErrors)
{
    EXPECT_EQ(Keys("Shift Sum VarX PowXY 3 Shift RPar 2 RPar Equ").result, "12");
    // With values taken at equal distances on both sides of 0, |h| - |-h| is 0, so a result
    // appears although |x| has no derivative there.
    EXPECT_EQ(Keys("AC Shift Sum Optn 7 VarX RPar Shift RPar 0 RPar Equ").result, "0")
        << "|x| at 0: the symmetric differences";
    // The square root has no real value to the left of 0, where the differences need one.
    EXPECT_EQ(Error(Keys("AC Shift Sum Sqrt VarX RPar Shift RPar 0 RPar Equ")), "Math ERROR");
    // A derivative takes the function and one point; a third argument is refused.
    EXPECT_EQ(Error(Keys("AC Shift Sum VarX Shift RPar 1 Shift RPar 2 RPar Equ")), "Syntax ERROR");
    EXPECT_EQ(
        Error(Keys("AC Shift Sum Sum VarX Shift RPar 1 Shift RPar 2 RPar Shift RPar 1 RPar Equ")),
        "Syntax ERROR")
        << "not nested in one another";
}

// --- ∫ ----------------------------------------------------------------------------

struct IntegCase
{
    const char* f;     // keys of f(x)
    // Whole key names, passed on unchanged, so a bound can be an expression: "Shift x10 Div 2" is
    // π/2.
    const char *a, *b; // keys of the bounds
    // The bounds are already worked into each formula, so it has no use for x.
    RealFn ref;        // out := the integral (x unused)
};

void Pi(mpfr_t y, long num, long den)
{
    // Sets y to π × num / den; Pi(y, 1, 4) is π/4, the integral of 1/(1+x²) from 0 to 1. den must
    // not be 0.
    mpfr_const_pi(y, MPFR_RNDN);
    mpfr_mul_si(y, y, num, MPFR_RNDN);
    mpfr_div_si(y, y, den, MPFR_RNDN);
}

TEST_F(Calculus, IntegralsShowOnlyRightDigits)
{
    using M = mpfr_t;
    // Several integrands grow without limit at a bound, such as 1/√x and ln x at 0 or 1/√(1-x²) at
    // 1, yet their integrals are finite and must not end in an error. The last row swaps the
    // bounds and expects the sign to change.
    const IntegCase cases[] = {
        {"VarX PowX2", "0", "3", [](M y, const M) { Set(y, "9"); }},
        {"1 Div Sqrt VarX RPar", "0", "1", [](M y, const M) { Set(y, "2"); }},
        {"Ln VarX RPar", "0", "1", [](M y, const M) { Set(y, "-1"); }},
        {"Sin VarX RPar", "0", "Shift x10", [](M y, const M) { Set(y, "2"); }},
        {"Shift Ln VarX RPar", "0", "1",
         [](M y, const M) {
             // The integral of e^x from 0 to 1 is e - 1.
             mpfr_set_ui(y, 1, MPFR_RNDN);
             mpfr_exp(y, y, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         }},
        {"1 Div LPar 1 Add VarX PowX2 RPar", "0", "1", [](M y, const M) { Pi(y, 1, 4); }},
        {"Sqrt VarX RPar", "0", "4",
         [](M y, const M) {
             // Two thirds of 4^1.5, that is 16/3, divided at full precision instead of typed as a
             // decimal.
             mpfr_set_ui(y, 16, MPFR_RNDN);
             mpfr_div_ui(y, y, 3, MPFR_RNDN);
         }},
        {"VarX Shift PowX2", "Neg 1", "2", [](M y, const M) { Set(y, "3.75"); }},
        {"Cos VarX RPar", "0", "Shift x10 Div 2", [](M y, const M) { Set(y, "1"); }},
        {"1 Div VarX", "1", "Shift DMS", [](M y, const M) { Set(y, "1"); }},
        {"VarX Shift Ln VarX RPar", "0", "1", [](M y, const M) { Set(y, "1"); }},
        {"Sqrt 1 Sub VarX PowX2 RPar", "Neg 1", "1", [](M y, const M) { Pi(y, 1, 2); }},
        {"1 Div Sqrt 1 Sub VarX PowX2 RPar", "0", "1", [](M y, const M) { Pi(y, 1, 2); }},
        {"Ln VarX RPar PowX2", "0", "1", [](M y, const M) { Set(y, "2"); }},
        {"VarX PowXY 5", "0", "2",
         [](M y, const M) {
             // 2^6 / 6 reduced to 32/3.
             mpfr_set_ui(y, 32, MPFR_RNDN);
             mpfr_div_ui(y, y, 3, MPFR_RNDN);
         }},
        {"Shift Ln Neg VarX PowX2 RPar", "0", "1",
         [](M y, const M) {
             // The integral of e^(-x²) from 0 to 1 is erf(1) × √π / 2, about 0.7468.
             Mp one(1.0), s;
             mpfr_erf(y, one.v, MPFR_RNDN);
             mpfr_const_pi(s.v, MPFR_RNDN);
             mpfr_sqrt(s.v, s.v, MPFR_RNDN);
             mpfr_mul(y, y, s.v, MPFR_RNDN);
             mpfr_div_ui(y, y, 2, MPFR_RNDN);
         }},
        {"1 Div VarX PowX2", "1", "2", [](M y, const M) { Set(y, "0.5"); }},
        {"Sin VarX RPar PowX2", "0", "Shift x10", [](M y, const M) { Pi(y, 1, 2); }},
        {"VarX Sin VarX RPar", "0", "Shift x10", [](M y, const M) { Pi(y, 1, 1); }},
        {"2 VarX Add 1", "0", "5", [](M y, const M) { Set(y, "30"); }},
        {"1 Div LPar VarX Add 1 RPar", "0", "1",
         [](M y, const M) { mpfr_const_log2(y, MPFR_RNDN); }},
        {"Tan VarX RPar", "0", "1",
         [](M y, const M) {
             // An antiderivative of the tangent is -ln cos x, which is 0 at the lower bound, so
             // only the value at 1 remains.
             mpfr_set_ui(y, 1, MPFR_RNDN);
             mpfr_cos(y, y, MPFR_RNDN);
             mpfr_log(y, y, MPFR_RNDN);
             mpfr_neg(y, y, MPFR_RNDN);
         }},
        {"Shift Sqrt VarX RPar", "0", "8", [](M y, const M) { Set(y, "12"); }},
        {"Shift Ln Neg VarX RPar", "0", "1 0",
         [](M y, const M) {
             // The integral of e^(-x) from 0 to 10 is 1 - e^(-10), close to 1 but different in the
             // fifth decimal.
             mpfr_set_si(y, -10, MPFR_RNDN);
             mpfr_exp(y, y, MPFR_RNDN);
             mpfr_ui_sub(y, 1, y, MPFR_RNDN);
         }},
        {"1 Div LPar 1 Add VarX RPar", "0", "9",
         [](M y, const M) {
             mpfr_set_ui(y, 10, MPFR_RNDN);
             mpfr_log(y, y, MPFR_RNDN);
         }},
        {"Optn 2 VarX RPar", "0", "1",
         [](M y, const M) {
             mpfr_set_ui(y, 1, MPFR_RNDN);
             mpfr_sinh(y, y, MPFR_RNDN);
         }},
        {"VarX Ln VarX RPar", "0", "1", [](M y, const M) { Set(y, "-0.25"); }},
        {"1 Div Sqrt VarX RPar", "1", "4", [](M y, const M) { Set(y, "2"); }},
        {"VarX PowX2 Shift Ln Neg VarX RPar", "0", "1",
         [](M y, const M) {
             // Integrating by parts twice gives 2 - 5/e, about 0.1606.
             mpfr_set_si(y, -1, MPFR_RNDN);
             mpfr_exp(y, y, MPFR_RNDN);
             mpfr_mul_ui(y, y, 5, MPFR_RNDN);
             mpfr_ui_sub(y, 2, y, MPFR_RNDN);
         }},
        {"4 Div LPar 1 Add VarX PowX2 RPar", "0", "1", [](M y, const M) { Pi(y, 1, 1); }},
        {"5", "2", "7", [](M y, const M) { Set(y, "25"); }},
        {"VarX PowX2", "3", "0", [](M y, const M) { Set(y, "-9"); }},
    };
    Keys("Shift Menu 2"); // radians
    m.ResetEventCount();
    int full = 0;
    for (const IntegCase& c : cases) {
        SCOPED_TRACE(std::string("∫ ") + c.f + " from " + c.a + " to " + c.b);
        Mp x, y;
        // x is still NaN here, so a reference that read it would spoil y and fail its row.
        c.ref(y.v, x.v);
        // Builds ∫(f,a,b): Shift VarX opens it and Shift RPar types each comma.
        const Screen s = Keys("AC Shift VarX " + std::string(c.f) + " Shift RPar " + c.a +
                              " Shift RPar " + c.b + " RPar Equ");
        EXPECT_EQ(Error(s), "");
        EXPECT_TRUE(DigitsRight(s.result, y.v)) << s.result << " vs " << Shown(y.v);
        full += s.result == Shown(y.v);
    }
    std::printf("integrals: %d of %zu show all 10 digits; longest %lld instructions\n", full,
                sizeof cases / sizeof cases[0], static_cast<long long>(m.LongestEvent()));
    // Ten times the limit set for sums and derivatives.
    EXPECT_LT(m.LongestEvent(), 50000000);
    EXPECT_GE(full, 25);
}

TEST_F(Calculus, IntegralExampleAndNesting)
{
    EXPECT_EQ(Keys("Shift VarX VarX PowX2 Shift RPar 0 Shift RPar 3 RPar Equ").result, "9");
    // The integral is 1/2, so the entry gives 2 × 1/2 + 1 = 2.
    EXPECT_EQ(Keys("AC 2 Shift VarX VarX Shift RPar 0 Shift RPar 1 RPar Add 1 Equ").result, "2")
        << "nested in an expression";
    EXPECT_EQ(Error(Keys("AC Shift VarX Shift Sum VarX Shift RPar VarX RPar Shift RPar 0 Shift "
                         "RPar 1 RPar Equ")),
              "Syntax ERROR")
        << "not in one another";
    // The integrand has a pole inside the interval. The two halves would cancel by symmetry, so an
    // answer of 0 would be wrong and an error is wanted.
    EXPECT_EQ(Error(Keys("AC Shift VarX 1 Div VarX Shift RPar Neg 1 Shift RPar 1 RPar Equ")),
              "Math ERROR")
        << "1/x through 0";
}

// --- AC and the busy mark --------------------------------------------------------

TEST_F(Calculus, AcStopsALongSumAndKeepsTheEntry)
{
    Keys("7 Shift RCL VarX AC Sum VarX Shift RPar 1 Shift RPar 9 9 9 9 9 9 RPar");
    // Taken before = so that it can be compared with what AC brings back.
    const std::string entry = Show().entry;
    // Holding and releasing = by hand, with fixed times, gives control back to the test while the
    // sum of nearly a million terms is still running.
    ASSERT_TRUE(m.Hold("Equ"));
    m.RunFor(60000000);
    m.Release();
    m.RunFor(20000000);
    const Screen busy = Show();
    // The hourglass takes three bytes in UTF-8. On a shorter row the subtraction in the next line
    // would wrap around and substr would throw.
    ASSERT_GE(busy.rows[3].size(), 3u);
    EXPECT_EQ(busy.rows[3].substr(busy.rows[3].size() - 3), "⌛") << "the busy mark";
    ASSERT_TRUE(m.Hold("AC"));
    // AC is held for 60 ms too, long enough for the busy machine to notice it.
    m.RunFor(60000000);
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting()) << "AC stops it";
    const Screen s = Show();
    EXPECT_EQ(s.entry, entry) << "the entry as it was";
    EXPECT_EQ(s.result, "");
    EXPECT_EQ(Error(s), "");
    // The sum was stopped while it was using X, so the old 7 must be put back on this way out as
    // well.
    EXPECT_EQ(Keys("AC VarX Equ").result, "7") << "X as it was";
}

// The keys typed, = held while the computation starts, then AC: the busy
// mark while it runs, the entry as it was after AC.
void StopWithAc(CalcMachine& m, const std::string& keys, const std::string& entry)
{
    // Names the script in a failure message, since several computations share these checks. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    SCOPED_TRACE(keys);
    ASSERT_TRUE(m.PressKeys("AC " + keys));
    ASSERT_TRUE(m.Hold("Equ"));
    m.RunFor(60000000);
    m.Release();
    m.RunFor(20000000);
    const Screen busy = ReadScreen(m);
    // Guards the substr below, which needs the three bytes of the hourglass.
    ASSERT_GE(busy.rows[3].size(), 3u);
    EXPECT_EQ(busy.rows[3].substr(busy.rows[3].size() - 3), "⌛") << "the busy mark";
    ASSERT_TRUE(m.Hold("AC"));
    m.RunFor(60000000);
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting()) << "AC stops it";
    const Screen s = ReadScreen(m);
    EXPECT_EQ(s.result, "");
    // Stopping is not an error: the entry comes back without a message.
    EXPECT_EQ(s.rows[1].find("ERROR"), std::string::npos);
    EXPECT_EQ(s.entry, entry) << "the entry as it was";
}

TEST_F(Calculus, AcStopsSolveAndTheIntegralsToo)
{
    // x^2 + 1 = 0 has no root: SOLVE runs its 150 values of f.
    StopWithAc(m, "Shift Menu 2 AC VarX PowX2 Add 1 Shift Calc", "X²+1");
    // X was 0 before SOLVE began to try values in it, and an interrupted search must not leave one
    // of them behind.
    EXPECT_EQ(Keys("AC VarX Equ").result, "0") << "X as it was";
    StopWithAc(m, "Shift VarX Sin VarX RPar Shift RPar 0 Shift RPar 1 0 0 RPar", "∫(sin(X),0,100)");
    // A single derivative also has to be running still after 80 ms, 60 with = held and 20 after
    // it, for the busy mark to be found.
    StopWithAc(m, "Shift Sum Shift Ln VarX RPar Shift RPar 1 RPar", "d/dx(e^(X),1)");
}

} // namespace
} // namespace fwcalc
