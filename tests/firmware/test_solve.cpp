// SOLVE: equations in X solved from a start value, the roots checked against
// MPFR (closed forms, or a bisection at 256 bits of the same equation), "Can't
// Solve" where there is no root, the residual shown beside the root.
#include "CalcTest.h"
#include "NormText.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdio>
#include <functional>
#include <string>

namespace fwcalc {
namespace {

// Types equations on the emulated calculator and compares what SOLVE displays with independently
// computed roots. In the first test each SolveCase pairs a key script with the same equation as an
// MPFR function and a bracket; Root bisects that function, NormText formats the root as the
// expected display text, and Keys returns the screen to compare. The other tests use fixed
// expectations for the start prompt, the stored root, the residual line and the failure message.
// Within a test the key scripts build on one another, so their order matters.
class Solve : public CalcTest
{
};

// Owns one 256-bit MPFR number for the length of a scope. Copying is deleted because mpfr_t holds
// a pointer to its digits, and two copies would both clear the same memory.
struct Mp
{
    mpfr_t v;
    Mp() { mpfr_init2(v, 256); }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
};

using Fn = std::function<void(mpfr_t y, const mpfr_t x)>;

// The root of f in [lo, hi] (opposite signs there) by bisection at 256 bits.
void Root(mpfr_t r, const Fn& f, const char* lo, const char* hi)
{
    // The function's output and argument are always separate numbers here. The cases rely on that,
    // since several write y and then read x again.
    Mp a, b, m, fa, fm;
    mpfr_set_str(a.v, lo, 10, MPFR_RNDN);
    mpfr_set_str(b.v, hi, 10, MPFR_RNDN);
    f(fa.v, a.v);
    // Each pass halves the bracket. 300 passes are more than the 256 bits can resolve for these
    // brackets, so the last ones no longer change the result in any way that matters.
    for (int i = 0; i < 300; ++i) {
        mpfr_add(m.v, a.v, b.v, MPFR_RNDN);
        mpfr_div_2ui(m.v, m.v, 1, MPFR_RNDN);
        f(fm.v, m.v);
        // The end a keeps the sign it started with, and everything else moves b, an exact zero
        // included. For 2X+3=11 on 3..5 the first midpoint is 4 with f = 0, so b becomes 4 and a
        // climbs through 3.5 and 3.75 to just below it.
        if (mpfr_sgn(fm.v) == mpfr_sgn(fa.v)) {
            mpfr_set(a.v, m.v, MPFR_RNDN);
            mpfr_set(fa.v, fm.v, MPFR_RNDN);
        } else {
            mpfr_set(b.v, m.v, MPFR_RNDN);
        }
    }
    mpfr_set(r, a.v, MPFR_RNDN);
}

// One equation written twice, as keys and as a function, so the two must be changed together. The
// bracket must hold one sign change and only the root that the typed start leads to, or the
// reference will be a different root.
struct SolveCase
{
    const char* keys;    // the entry, SHIFT CALC, the start (typed) and =
    Fn f;                // the equation as f(x) = 0, for the reference
    const char *lo, *hi; // a bracket of the root the start leads to
};

using M = mpfr_t;

TEST_F(Solve, TextbookEquationsMatchMpfr)
{
    const SolveCase cases[] = {
        {"VarX PowX2 Sub 2 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 2, MPFR_RNDN);
         },
         "1", "2"},
        {"VarX PowXY 3 Sub VarX Sub 1 Alpha Calc 0 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_pow_ui(y, x, 3, MPFR_RNDN);
             mpfr_sub(y, y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "1", "2"},
        {"VarX PowX2 Sub 2 Shift Calc Neg 1 Equ",
         [](M y, const M x) {
             // The same equation as the first case, but the start -1 leads to the negative root,
             // hence the bracket -2..-1.
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 2, MPFR_RNDN);
         },
         "-2", "-1"},
        {"Cos VarX RPar Alpha Calc VarX Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_cos(y, x, MPFR_RNDN);
             mpfr_sub(y, y, x, MPFR_RNDN);
         },
         "0", "1"},
        {"Shift Ln VarX RPar Alpha Calc 5 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_exp(y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 5, MPFR_RNDN);
         },
         "1", "2"},
        {"Ln VarX RPar Sub 1 Shift Calc 2 Equ",
         [](M y, const M x) {
             mpfr_log(y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "2", "3"},
        {"VarX Shift PowX2 Alpha Calc 2 7 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_pow_ui(y, x, 3, MPFR_RNDN);
             mpfr_sub_ui(y, y, 27, MPFR_RNDN);
         },
         "2", "4"},
        {"Sin VarX RPar Alpha Calc 0 Dot 5 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_sin(y, x, MPFR_RNDN);
             mpfr_sub_d(y, y, 0.5, MPFR_RNDN);
         },
         "0", "1"},
        {"VarX PowXY VarX Alpha Calc 1 0 Shift Calc 2 Equ",
         [](M y, const M x) {
             mpfr_pow(y, x, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 10, MPFR_RNDN);
         },
         "2", "3"},
        {"VarX Shift Ln VarX RPar Alpha Calc 1 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_exp(y, x, MPFR_RNDN);
             mpfr_mul(y, y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "0", "1"},
        {"2 VarX Add 3 Alpha Calc 1 1 Shift Calc 0 Equ",
         [](M y, const M x) {
             // 2X + 3 = 11 with the constants gathered on one side: 2x - 8, root 4.
             mpfr_mul_ui(y, x, 2, MPFR_RNDN);
             mpfr_sub_ui(y, y, 8, MPFR_RNDN);
         },
         "3", "5"},
        {"VarX PowX2 Sub 5 VarX Add 6 Shift Calc 0 Equ",
         [](M y, const M x) {
             // x is const and y already holds the square, so the product 5x needs a number of its
             // own.
             Mp t;
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_mul_ui(t.v, x, 5, MPFR_RNDN);
             mpfr_sub(y, y, t.v, MPFR_RNDN);
             mpfr_add_ui(y, y, 6, MPFR_RNDN);
         },
         "1", "2.5"},
        {"VarX PowX2 Sub 5 VarX Add 6 Shift Calc 1 0 Equ",
         [](M y, const M x) {
             // The roots are 2 and 3, and the start picks one: 0 leads to 2 in the case above, 10
             // to 3 here. Both brackets end at 2.5, where f is -0.25.
             Mp t;
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_mul_ui(t.v, x, 5, MPFR_RNDN);
             mpfr_sub(y, y, t.v, MPFR_RNDN);
             mpfr_add_ui(y, y, 6, MPFR_RNDN);
         },
         "2.5", "4"},
        {"Tan VarX RPar Alpha Calc VarX Shift Calc 4 Dot 5 Equ",
         [](M y, const M x) {
             // The bracket stays left of the tangent's pole at 3π/2, about 4.712. A bracket across
             // the pole would also show a sign change, and bisection could settle there instead of
             // on the root near 4.493.
             mpfr_tan(y, x, MPFR_RNDN);
             mpfr_sub(y, y, x, MPFR_RNDN);
         },
         "4.4", "4.6"},
        {"Sqrt VarX RPar Add VarX Alpha Calc 6 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_sqrt(y, x, MPFR_RNDN);
             mpfr_add(y, y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 6, MPFR_RNDN);
         },
         "3", "5"},
        {"VarX PowXY 5 Add VarX Sub 1 Shift Calc 0 Equ",
         [](M y, const M x) {
             mpfr_pow_ui(y, x, 5, MPFR_RNDN);
             mpfr_add(y, y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "0", "1"},
        {"Shift Ln Neg VarX RPar Alpha Calc VarX Shift Calc 0 Equ",
         [](M y, const M x) {
             // This is x·e^x = 1 rearranged, so it shares its root, about 0.5671, with the earlier
             // case.
             mpfr_neg(y, x, MPFR_RNDN);
             mpfr_exp(y, y, MPFR_RNDN);
             mpfr_sub(y, y, x, MPFR_RNDN);
         },
         "0", "1"},
        {"1 Div VarX Alpha Calc VarX Sub 1 Shift Calc 2 Equ",
         [](M y, const M x) {
             Mp t;
             mpfr_ui_div(t.v, 1, x, MPFR_RNDN);
             mpfr_sub(y, t.v, x, MPFR_RNDN);
             mpfr_add_ui(y, y, 1, MPFR_RNDN);
         },
         "1", "2"},
        {"VarX PowX2 Alpha Calc 2 PowXY VarX Shift Calc 1 Equ",
         [](M y, const M x) {
             // The equation also holds at x = 4 and at a negative x. The bracket 1.5..2.5 keeps
             // the reference on 2.
             Mp t, two;
             mpfr_set_ui(two.v, 2, MPFR_RNDN);
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_pow(t.v, two.v, x, MPFR_RNDN);
             mpfr_sub(y, y, t.v, MPFR_RNDN);
         },
         "1.5", "2.5"},
        {"Optn 3 VarX RPar Alpha Calc 0 Dot 5 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_tanh(y, x, MPFR_RNDN);
             mpfr_sub_d(y, y, 0.5, MPFR_RNDN);
         },
         "0", "1"},
        {"VarX Shift PowX2 Sub 2 VarX Sub 5 Shift Calc 2 Equ",
         [](M y, const M x) {
             Mp t;
             mpfr_pow_ui(y, x, 3, MPFR_RNDN);
             mpfr_mul_ui(t.v, x, 2, MPFR_RNDN);
             mpfr_sub(y, y, t.v, MPFR_RNDN);
             mpfr_sub_ui(y, y, 5, MPFR_RNDN);
         },
         "2", "3"},
        {"LogXY VarX RPar Alpha Calc 0 Dot 5 Shift Calc 1 Equ",
         [](M y, const M x) {
             // With a single argument the key's function is compared with the base ten logarithm,
             // so the root is √10, about 3.162.
             mpfr_log10(y, x, MPFR_RNDN);
             mpfr_sub_d(y, y, 0.5, MPFR_RNDN);
         },
         "3", "4"},
        {"VarX Sub Cos VarX RPar Mul 2 Shift Calc 1 Equ",
         [](M y, const M x) {
             Mp t;
             mpfr_cos(t.v, x, MPFR_RNDN);
             mpfr_mul_ui(t.v, t.v, 2, MPFR_RNDN);
             mpfr_sub(y, x, t.v, MPFR_RNDN);
         },
         "0", "2"},
        {"VarX PowX2 Alpha Calc 1 x10 1 0 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_sqr(y, x, MPFR_RNDN);
             mpfr_sub_d(y, y, 1e10, MPFR_RNDN);
         },
         "90000", "110000"},
        {"1 0 0 0 VarX Alpha Calc 1 Shift Calc 5 Equ",
         [](M y, const M x) {
             mpfr_mul_ui(y, x, 1000, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "0", "1"},
        {"VarX PowX2 Alpha Calc 1 x10 Neg 1 0 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_sqr(y, x, MPFR_RNDN);
             // The double 1e-10 is not exact, but its relative error is below 2^-53 and the square
             // root halves it, far beyond the ten digits displayed.
             mpfr_sub_d(y, y, 1e-10, MPFR_RNDN);
         },
         "0", "0.001"},
        {"Sin VarX RPar Shift Calc 3 Equ", [](M y, const M x) { mpfr_sin(y, x, MPFR_RNDN); }, "3",
         "3.2"},
        {"VarX PowXY 4 Alpha Calc 1 6 Shift Calc 1 Equ",
         [](M y, const M x) {
             mpfr_pow_ui(y, x, 4, MPFR_RNDN);
             mpfr_sub_ui(y, y, 16, MPFR_RNDN);
         },
         "1.5", "3"},
        {"Shift Ln VarX RPar Add VarX Alpha Calc 2 Shift Calc 0 Equ",
         [](M y, const M x) {
             mpfr_exp(y, x, MPFR_RNDN);
             mpfr_add(y, y, x, MPFR_RNDN);
             mpfr_sub_ui(y, y, 2, MPFR_RNDN);
         },
         "0", "1"},
        {"Alpha Neg VarX Sub 1 Shift Calc 4 Equ 2 Equ",
         [](M y, const M x) {
             // The equation has a second variable, so two values are typed: 4 for that variable,
             // which is the factor here, then 2 as the start for X. The root is 0.25.
             mpfr_mul_ui(y, x, 4, MPFR_RNDN);
             mpfr_sub_ui(y, y, 1, MPFR_RNDN);
         },
         "0", "1"},
    };
    // MPFR's trigonometric functions take radians, so the mode is set before the first case and
    // must last through each AC.
    Keys("Shift Menu 2"); // radians
    m.ResetEventCount();
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.keys);
        Mp r;
        Root(r.v, c.f, c.lo, c.hi);
        bool nearTie = false;
        const std::string want = NormText(r.v, &nearTie);
        const Screen s = Keys(std::string("AC ") + c.keys);
        // When the reference lies close to a rounding tie, the last displayed digit could fairly
        // go either way, so the text is not compared. The residual line is still checked.
        if (!nearTie) {
            EXPECT_EQ(s.result, want);
        }
        // rfind with position 0 only looks at the start of the string, so this is a prefix test.
        // The residual's value is left open.
        EXPECT_EQ(s.second.rfind("L-R=", 0), 0u) << s.second;
    }
    std::printf("SOLVE: longest %lld instructions\n", static_cast<long long>(m.LongestEvent()));
    EXPECT_LT(m.LongestEvent(), 50000000);
}

TEST_F(Solve, TheRootGoesToXAndAnsAndTheResidualShowsBeside)
{
    // The script stops at the prompt so that the offered start can be seen before 1 replaces it.
    Screen s = Keys("VarX PowX2 Sub 2 Shift Calc");
    EXPECT_EQ(s.rows[0], "X=0") << "the start is prompted";
    s = Keys("1 Equ");
    EXPECT_EQ(s.result, "1.414213562");
    EXPECT_EQ(s.second.rfind("L-R=", 0), 0u) << s.second;
    EXPECT_EQ(Keys("AC VarX Equ").result, "1.414213562");
    // Squaring the displayed 1.414213562 would give 1.999999999, so an answer of 2 shows that more
    // digits are kept than displayed.
    EXPECT_EQ(Keys("AC Ans PowX2 Equ").result, "2");
    // The angle is atan(4/3) in degrees, so this test must not switch to radians. It follows a
    // solve to show that the second line's label returns from L-R= to θ=.
    EXPECT_EQ(Keys("AC Shift Add 3 Shift RPar 4 Equ").second, "θ=53.13010235")
        << "Pol shows θ again";
}

TEST_F(Solve, NoRootIsCantSolve)
{
    // X²+1 is never below 1, while e^X has no root but comes ever closer to 0 as X falls, so a
    // small residual alone must not count as a solution.
    for (const char* keys :
         {"VarX PowX2 Add 1 Shift Calc 1 Equ", "Shift Ln VarX RPar Shift Calc 0 Equ",
          "VarX PowX2 Add 1 Alpha Calc 0 Shift Calc Neg 3 Equ"}) {
        SCOPED_TRACE(keys);
        const Screen s = Keys(std::string("AC ") + keys);
        EXPECT_NE(s.rows[1].find("Can't Solve"), std::string::npos) << s.rows[1];
        EXPECT_EQ(s.result, "");
    }
    // This relies on the loop's last script being an X²+1 equation: leaving the message must bring
    // that entry back, and find() returning 0 means it stands at the front.
    EXPECT_EQ(Keys("Left").entry.find("X²+1"), 0u) << "◀ leaves it";
    // No start is typed after Shift Calc, so the error has to appear as soon as SOLVE is called,
    // in place of the prompt.
    EXPECT_EQ(Keys("AC Sum VarX Shift RPar 1 Shift RPar 2 RPar Sub VarX Shift Calc")
                      .rows[1]
                      .find("Syntax ERROR") != std::string::npos,
              true)
        << "no Σ( in SOLVE";
}

} // namespace
} // namespace fwcalc
