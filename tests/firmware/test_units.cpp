// The OPTN list (hyperbolic functions, Abs), the 40 physical constants of
// CONST and the 40 conversions of CONV, as a user reaches them with the keys.
// Constants are checked against CODATA 2018 (the exact ones worked out here
// from the defining constants with MPFR), conversions against their exact
// definitions, the functions against MPFR; all rounded to the shown digits
// here, independently of the firmware.
#include "CalcTest.h"
#include "NormText.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace fwcalc {
namespace {

class Units : public CalcTest
{
};

// Owns one 320-bit MPFR number and frees it at the end of its scope. Copying is disabled because a
// copied mpfr_t would share its digits with the original and be cleared twice. Built without a
// text it is NaN until something is stored in it.
struct Mpfr
{
    mpfr_t v;
    Mpfr() { mpfr_init2(v, 320); }
    explicit Mpfr(const char* text) : Mpfr() { mpfr_set_str(v, text, 10, MPFR_RNDN); }
    ~Mpfr() { mpfr_clear(v); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
};

// An empty text means the value is too near a rounding boundary to settle the last digit, so
// callers have to check for it before comparing.
std::string Shown(const mpfr_t v)
{
    bool nearTie = false;
    std::string text = NormText(v, &nearTie);
    return nearTie ? std::string() : text;
}

// The CONST and CONV lists take two digits, so a number below ten needs its leading zero: 7 gives
// "0 7" and 38 gives "3 8".
std::string TwoDigits(int k)
{
    char keys[8];
    std::snprintf(keys, sizeof keys, "%d %d", k / 10, k % 10);
    return keys;
}

// --- CONST ----------------------------------------------------------------------

// out := the constant: a decimal text, or "=" and a formula of the defining
// constants worked out here.
using Formula = std::function<void(mpfr_t out)>;

// Each entry has either a value or a formula. The test looks at value first and calls formula only
// when value is null, so an entry with neither would fail there.
struct ConstCase
{
    const char* symbol;
    const char* value; // CODATA 2018 as published, or nullptr with a formula
    Formula formula;
};

// Overwrites a number that is already initialized and rounds to that number's own precision.
void SetS(mpfr_t x, const char* t)
{
    mpfr_set_str(x, t, 10, MPFR_RNDN);
}

// Kept as decimal texts so that the table entries and the formulas below start from the same
// digits, with no detour through double.
const char* const kH = "6.62607015e-34";
const char* const kC = "299792458";
const char* const kE = "1.602176634e-19";
const char* const kK = "1.380649e-23";
const char* const kNA = "6.02214076e23";

// h / (2π), with the two divisions done one after the other in out.
void Hbar(mpfr_t out)
{
    Mpfr pi;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    SetS(out, kH);
    mpfr_div(out, out, pi.v, MPFR_RNDN);
    mpfr_div_ui(out, out, 2, MPFR_RNDN);
}

// The position is the number typed on the calculator: entry k - 1 is constant k, from c at 01 to
// T0 at 40. Inserting or moving a line renumbers all that follow it.
const ConstCase kConstants[] = {
    {"c", kC, nullptr},
    {"h", kH, nullptr},
    {"ħ", nullptr, Hbar},
    {"G", "6.67430e-11", nullptr},
    {"μ0", "1.25663706212e-6", nullptr},
    {"ε0", "8.8541878128e-12", nullptr},
    {"Z0", "376.730313668", nullptr},
    {"e", kE, nullptr},
    {"Φ0", nullptr,
     [](mpfr_t out) {
         // h / (2e).
         Mpfr e(kE);
         SetS(out, kH);
         mpfr_div(out, out, e.v, MPFR_RNDN);
         mpfr_div_ui(out, out, 2, MPFR_RNDN);
     }},
    {"G0", nullptr,
     [](mpfr_t out) {
         // 2e² / h, with e squared in out before h divides it.
         Mpfr h(kH);
         SetS(out, kE);
         mpfr_sqr(out, out, MPFR_RNDN);
         mpfr_mul_ui(out, out, 2, MPFR_RNDN);
         mpfr_div(out, out, h.v, MPFR_RNDN);
     }},
    {"μB", "9.2740100783e-24", nullptr},
    {"μN", "5.0507837461e-27", nullptr},
    {"α", "7.2973525693e-3", nullptr},
    {"R∞", "10973731.568160", nullptr},
    {"a0", "5.29177210903e-11", nullptr},
    {"re", "2.8179403262e-15", nullptr},
    {"λc", "2.42631023867e-12", nullptr},
    {"me", "9.1093837015e-31", nullptr},
    {"mp", "1.67262192369e-27", nullptr},
    {"mn", "1.67492749804e-27", nullptr},
    {"mμ", "1.883531627e-28", nullptr},
    {"u", "1.66053906660e-27", nullptr},
    {"μe", "-9.2847647043e-24", nullptr},
    {"μp", "1.41060679736e-26", nullptr},
    {"μn", "-9.6623651e-27", nullptr},
    {"μμ", "-4.49044830e-26", nullptr},
    {"γp", "2.6752218744e8", nullptr},
    {"λcp", "1.32140985539e-15", nullptr},
    {"λcn", "1.31959090581e-15", nullptr},
    {"NA", kNA, nullptr},
    {"k", kK, nullptr},
    {"F", nullptr,
     [](mpfr_t out) {
         // The product of kNA and kE.
         Mpfr e(kE);
         SetS(out, kNA);
         mpfr_mul(out, out, e.v, MPFR_RNDN);
     }},
    {"R", nullptr,
     [](mpfr_t out) {
         Mpfr k(kK);
         SetS(out, kNA);
         mpfr_mul(out, out, k.v, MPFR_RNDN);
     }},
    {"Vm", nullptr, // R T / p at 273.15 K and 100 kPa
     [](mpfr_t out) {
         Mpfr k(kK), t("273.15");
         SetS(out, kNA);
         mpfr_mul(out, out, k.v, MPFR_RNDN);
         mpfr_mul(out, out, t.v, MPFR_RNDN);
         mpfr_div_ui(out, out, 100000, MPFR_RNDN);
     }},
    {"σ", nullptr, // 2 pi^5 k^4 / (15 h^3 c^2)
     [](mpfr_t out) {
         // out collects the numerator, while h is reused for the denominator 15 h³ c². k, h and c
         // are overwritten on the way, which is harmless because each call builds its own.
         Mpfr pi, k(kK), h(kH), c(kC);
         mpfr_const_pi(pi.v, MPFR_RNDN);
         mpfr_pow_ui(out, pi.v, 5, MPFR_RNDN);
         mpfr_pow_ui(k.v, k.v, 4, MPFR_RNDN);
         mpfr_mul(out, out, k.v, MPFR_RNDN);
         mpfr_mul_ui(out, out, 2, MPFR_RNDN);
         mpfr_pow_ui(h.v, h.v, 3, MPFR_RNDN);
         mpfr_sqr(c.v, c.v, MPFR_RNDN);
         mpfr_mul(h.v, h.v, c.v, MPFR_RNDN);
         mpfr_mul_ui(h.v, h.v, 15, MPFR_RNDN);
         mpfr_div(out, out, h.v, MPFR_RNDN);
     }},
    {"c1", nullptr, // 2 pi h c^2
     [](mpfr_t out) {
         // c is squared in place first, then π, h, c² and 2 are multiplied into out.
         Mpfr pi, h(kH), c(kC);
         mpfr_const_pi(pi.v, MPFR_RNDN);
         mpfr_sqr(c.v, c.v, MPFR_RNDN);
         mpfr_mul(out, pi.v, h.v, MPFR_RNDN);
         mpfr_mul(out, out, c.v, MPFR_RNDN);
         mpfr_mul_ui(out, out, 2, MPFR_RNDN);
     }},
    {"c2", nullptr, // h c / k
     [](mpfr_t out) {
         Mpfr c(kC), k(kK);
         SetS(out, kH);
         mpfr_mul(out, out, c.v, MPFR_RNDN);
         mpfr_div(out, out, k.v, MPFR_RNDN);
     }},
    {"g", "9.80665", nullptr},
    {"atm", "101325", nullptr},
    {"T0", "273.15", nullptr},
};

TEST_F(Units, EveryConstantTypesItsSymbolAndShowsItsValue)
{
    static_assert(sizeof kConstants / sizeof kConstants[0] == 40, "forty constants");
    for (int k = 1; k <= 40; ++k) {
        const ConstCase& c = kConstants[k - 1];
        SCOPED_TRACE(c.symbol);
        Mpfr v;
        if (c.value != nullptr)
            SetS(v.v, c.value);
        else
            c.formula(v.v);
        // The symbol is checked before Equ is pressed, because the same line is evaluated
        // afterwards.
        EXPECT_EQ(Keys("AC Shift 7 " + TwoDigits(k)).entry, c.symbol);
        // A published decimal exactly at a tie of the 10th digit rounds away
        // from zero, as the display does.
        if (c.value != nullptr)
            mpfr_mul_d(v.v, v.v, 1 + 1e-15, MPFR_RNDN);
        // For example 9.1093837015e-31 has eleven digits ending in 5. The factor above lifts it
        // slightly past the tie, so ten digits give 9.109383702. The nudge is relative, so
        // negative constants also move away from zero, and it is far too small to alter other
        // digits.
        const std::string want = Shown(v.v);
        // No constant may be skipped: a value without a settled text stops the test.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Keys("Equ").result, want);
    }
}

TEST_F(Units, ConstantsAreOperands)
{
    EXPECT_EQ(Keys("Shift 7 0 1 Equ").result, "299792458");
    // The square applies to the constant alone: 2 × 299792458² is about 1.7975e17, whereas
    // squaring 2c would give twice that.
    EXPECT_EQ(Keys("AC 2 Shift 7 0 1 PowX2 Equ").entry, "2c²");
    EXPECT_EQ(Keys("Equ").result, "1.797510357 x10 17");
    // Constant 38 is g, so the result is 9.80665 × 10.
    EXPECT_EQ(Keys("AC Shift 7 3 8 Mul 1 0 Equ").result, "98.0665");
}

TEST_F(Units, ConstListPagesAndTwoDigits)
{
    // A page holds four rows of two, which makes five pages for 40 constants: 01 to 08 first, 33
    // to 40 last.
    Screen s = Keys("Shift 7");
    EXPECT_EQ(s.rows[0], "01:c            02:h");
    EXPECT_EQ(s.rows[3], "07:Z0           08:e");
    EXPECT_EQ(Keys("Down").rows[0], "09:Φ0           10:G0");
    // From the second page the first Up returns to the first page and the second wraps to the
    // last.
    EXPECT_EQ(Keys("Up Up").rows[0], "33:R            34:Vm");
    EXPECT_EQ(Keys("Down").rows[0], "01:c            02:h") << "round the end";
    // A number outside 01 to 40 leaves the list open on the same page. Both sides of the range are
    // tried, 41 and 00, and the valid end 40 further down.
    EXPECT_EQ(Keys("4 1").rows[0], "01:c            02:h") << "41 is no constant";
    EXPECT_EQ(Keys("0 0").rows[0], "01:c            02:h");
    EXPECT_EQ(Keys("AC").entry, "") << "AC leaves the list";
    EXPECT_EQ(Keys("Shift 7 4 0").entry, "T0");
}

// --- CONV -----------------------------------------------------------------------

struct ConvCase
{
    // Only the forward name is stored; Reverse makes the other one. The temperature pair has no
    // factor, so its kind must be tested before factor is read.
    const char* name;
    const char* factor; // a to b multiplies by it (exact), b to a divides
    int kind;           // 0 factor, 1 parsec (pi), 2 temperature
};

// The pairs: conversion 2k - 1 is a to b, 2k b to a.
const ConvCase kPairs[] = {
    {"in▸cm", "2.54", 0},
    {"ft▸m", "0.3048", 0},
    {"yd▸m", "0.9144", 0},
    {"mile▸km", "1.609344", 0},
    {"n mile▸m", "1852", 0},
    {"acre▸m²", "4046.8564224", 0},
    {"gal(US)▸L", "3.785411784", 0},
    {"gal(UK)▸L", "4.54609", 0},
    {"pc▸km", "149597870.7", 1}, // 648000 / pi au, in km
    {"km/h▸m/s", "0.27777777777777777777777777777777777777777777777778", 0},
    {"oz▸g", "28.349523125", 0},
    {"lb▸kg", "0.45359237", 0},
    {"atm▸Pa", "101325", 0},
    {"mmHg▸Pa", "133.322387415", 0},
    {"hp▸kW", "0.74569987158227022", 0}, // 550 ft lbf / s
    {"kgf/cm²▸Pa", "98066.5", 0},
    {"kgf·m▸J", "9.80665", 0},
    {"lbf/in²▸kPa", "6.8947572931683613367226734453468906937813875627751", 0},
    {"°F▸°C", nullptr, 2},
    {"J▸cal", "0.23900573613766730401529636711281070745697896749522", 0},
};

// The name of the reverse conversion: "in▸cm" gives "cm▸in".
std::string Reverse(const std::string& name)
{
    // The arrow takes several bytes in UTF-8, so the second half starts at.size() bytes of the
    // arrow later, not one. The name must contain an arrow.
    const std::string to = "▸";
    const size_t at = name.find(to);
    return name.substr(at + to.size()) + to + name.substr(0, at);
}

TEST_F(Units, EveryConversionAppliesItsExactDefinition)
{
    // The factors of the table are checked here against their definitions.
    {
        Mpfr hp, lbf, in2;
        SetS(lbf.v, "0.45359237");
        mpfr_mul_d(lbf.v, lbf.v, 9.80665, MPFR_RNDN);
        Mpfr g("9.80665"), lb("0.45359237");
        mpfr_mul(lbf.v, lb.v, g.v, MPFR_RNDN);
        // One horsepower is 550 foot-pounds-force per second: 550 × 0.3048 m × the pound-force in
        // newtons, divided by 1000 for kilowatts.
        Mpfr ft("0.3048");
        mpfr_mul(hp.v, ft.v, lbf.v, MPFR_RNDN);
        mpfr_mul_ui(hp.v, hp.v, 550, MPFR_RNDN);
        mpfr_div_ui(hp.v, hp.v, 1000, MPFR_RNDN);
        // The table is addressed by position here, 14 for hp▸kW and 17 for lbf/in²▸kPa, so these
        // indices must follow any change of its order.
        Mpfr want(kPairs[14].factor);
        EXPECT_EQ(mpfr_cmp(hp.v, want.v), 0) << "hp";
        Mpfr inch("0.0254");
        mpfr_sqr(in2.v, inch.v, MPFR_RNDN);
        mpfr_div(in2.v, lbf.v, in2.v, MPFR_RNDN);
        mpfr_div_ui(in2.v, in2.v, 1000, MPFR_RNDN);
        Mpfr psi(kPairs[17].factor);
        mpfr_sub(in2.v, in2.v, psi.v, MPFR_RNDN);
        EXPECT_LT(mpfr_get_d(in2.v, MPFR_RNDN), 1e-24) << "lbf/in²";
    }
    const char* const inputs[] = {"7", "123.45"};
    for (int k = 1; k <= 40; ++k) {
        // Two consecutive numbers share a pair: 17 and 18 both give index 8, pc▸km, with the odd
        // one going forward and the even one back.
        const ConvCase& p = kPairs[(k - 1) / 2];
        const bool forward = k % 2 == 1;
        const std::string name = forward ? p.name : Reverse(p.name);
        SCOPED_TRACE(name);
        for (const char* input : inputs) {
            Mpfr x(input), f, v;
            if (p.kind == 2) {
                // Temperatures have an offset as well as a factor, so the order of steps matters:
                // 32 is subtracted before dividing on the way to °C and added after multiplying on
                // the way back.
                Mpfr nine("1.8");
                if (forward) { // (x - 32) / 1.8
                    mpfr_sub_ui(v.v, x.v, 32, MPFR_RNDN);
                    mpfr_div(v.v, v.v, nine.v, MPFR_RNDN);
                } else { // x 1.8 + 32
                    mpfr_mul(v.v, x.v, nine.v, MPFR_RNDN);
                    mpfr_add_ui(v.v, v.v, 32, MPFR_RNDN);
                }
            } else {
                // For the parsec the table holds only the astronomical unit in km. The rest,
                // 648000 / π, is multiplied in here because no finite decimal can express it.
                SetS(f.v, p.factor);
                if (p.kind == 1) { // x 648000 / pi
                    Mpfr pi;
                    mpfr_const_pi(pi.v, MPFR_RNDN);
                    mpfr_mul_ui(f.v, f.v, 648000, MPFR_RNDN);
                    mpfr_div(f.v, f.v, pi.v, MPFR_RNDN);
                }
                // The reverse direction divides by the same factor, which avoids rounding a
                // reciprocal first.
                if (forward)
                    mpfr_mul(v.v, x.v, f.v, MPFR_RNDN);
                else
                    mpfr_div(v.v, x.v, f.v, MPFR_RNDN);
            }
            // "123.45" becomes "AC 1 2 3 Dot 4 5", and the conversion is typed after it, as a
            // postfix operator.
            std::string keys = "AC";
            for (const char* c = input; *c; ++c)
                keys += *c == '.' ? std::string(" Dot") : std::string(" ") + *c;
            EXPECT_EQ(Keys(keys + " Shift 8 " + TwoDigits(k)).entry, std::string(input) + name);
            // Only the result is skipped near a rounding boundary; the entry has been checked by
            // then.
            const std::string want = Shown(v.v);
            if (!want.empty()) {
                EXPECT_EQ(Keys("Equ").result, want) << input;
            }
        }
    }
}

TEST_F(Units, ConversionsArePostfixAndStartWithAnsAfterAResult)
{
    EXPECT_EQ(Keys("1 Shift 8 0 1 Equ").result, "2.54");
    // A postfix conversion needs an operand, and after a result Ans supplies it: 2.54 cm goes back
    // to 1 inch.
    EXPECT_EQ(Keys("Shift 8 0 2").entry, "Anscm▸in");
    EXPECT_EQ(Keys("Equ").result, "1");
    // The conversion applies before the square: 2 in is 5.08 cm, and 5.08² = 25.8064.
    EXPECT_EQ(Keys("AC 2 Shift 8 0 1 PowX2 Equ").result, "25.8064") << "(2 in)²";
    // On a cleared line there is neither a number nor a fresh result to convert, so no result
    // appears.
    EXPECT_EQ(Keys("AC Shift 8 0 1 Equ").result, "");
    EXPECT_EQ(Keys("AC 1 0 0 Shift 8 3 8 Equ").result, "212");
    // Numbers 37 and 38 are °F▸°C and its reverse. With brackets (-40 - 32) / 1.8 = -40; without
    // them the sign is applied last, giving -((40 - 32) / 1.8) = -4.444444444.
    EXPECT_EQ(Keys("AC LPar Neg 4 0 RPar Shift 8 3 7 Equ").result, "-40");
    EXPECT_EQ(Keys("AC Neg 4 0 Shift 8 3 7 Equ").result, "-4.444444444")
        << "the sign binds below a postfix operator";
}

TEST_F(Units, ConvListPages)
{
    EXPECT_EQ(Keys("Shift 8").rows[0], "01:in▸cm        02:cm▸in");
    // With eight conversions to a page, two Downs lead to the page that starts at 17.
    EXPECT_EQ(Keys("Down Down").rows[0], "17:pc▸km        18:km▸pc");
    EXPECT_EQ(Keys("AC").entry, "");
}

// --- OPTN -----------------------------------------------------------------------

TEST_F(Units, OptnListsItsFunctions)
{
    const Screen s = Keys("Optn");
    EXPECT_EQ(s.rows[0], "1:sinh     2:cosh     3:tanh");
    EXPECT_EQ(s.rows[1], "4:sinh⁻¹    5:cosh⁻¹    6:tanh⁻¹");
    EXPECT_EQ(s.rows[2], "7:Abs");
    // A digit without an entry leaves the list open, which is why the 4 on the next line still
    // picks from it.
    EXPECT_EQ(Keys("8").rows[2], "7:Abs") << "8 is none";
    EXPECT_EQ(Keys("4").entry, "sinh⁻¹(");
    // The first 1 picks sinh from the list and the second is its argument.
    EXPECT_EQ(Keys("AC Optn 1 1 RPar Equ").result, "1.175201194");
    EXPECT_EQ(Keys("AC Optn 7 Neg 3 Equ").result, "3");
}

using MpfrFn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// ref is the MPFR function that gives the expected value; name only labels failures.
struct HypFunction
{
    int key; // its number in the OPTN list
    MpfrFn ref;
    const char* name;
};

const HypFunction kHyp[] = {
    {1, mpfr_sinh, "sinh"},   {2, mpfr_cosh, "cosh"},   {3, mpfr_tanh, "tanh"},
    {4, mpfr_asinh, "asinh"}, {5, mpfr_acosh, "acosh"}, {6, mpfr_atanh, "atanh"},
};

// Spells a number as key names, with Neg for both the sign and a negative exponent: "-3e-8" gives
// "Neg 3 x10 Neg 8".
std::string KeysOf(const std::string& number)
{
    std::string keys;
    for (char c : number) {
        std::string k = c == '.' ? "Dot" : c == '-' ? "Neg" : c == 'e' ? "x10" : std::string(1, c);
        keys += (keys.empty() ? "" : " ") + k;
    }
    return keys;
}

TEST_F(Units, HyperbolicFunctionsMatchMpfr)
{
    // Textbook arguments, the ends of the series and of the ranges.
    const char* const args[] = {"0",    "1e-20",  "1e-9", "-3e-8", "0.001", "-0.25",
                                "0.49", "0.5",    "0.75", "-1",    "2",     "-5.5",
                                "19.9", "20",     "-35",  "100",   "230",   "0.999999",
                                "1",    "1.0001", "1e8",  "-3e9",  "1e50",  "-0.5"};
    // Reset once for the whole test, so the limit at the end applies to the longest event over the
    // fixed and the random arguments together.
    m.ResetEventCount();
    for (const HypFunction& f : kHyp) {
        for (const char* a : args) {
            SCOPED_TRACE(std::string(f.name) + "(" + a + ")");
            Mpfr x(a), y;
            f.ref(y.v, x.v, MPFR_RNDN);
            const Screen s = Keys("AC Optn " + std::to_string(f.key) + " " + KeysOf(a) + " Equ");
            std::string want;
            // MPFR marks arguments outside the domain by itself: acosh(0.5) is NaN and atanh(1) is
            // infinite. It also overflows to infinity for sinh(1e50).
            if (mpfr_nan_p(y.v) || mpfr_inf_p(y.v)) {
                want = "Math ERROR";
                EXPECT_NE(s.rows[1].find(want), std::string::npos) << s.result;
                continue;
            }
            // Finite results from 1e100 upwards are beyond the calculator's range and must be
            // errors too. The argument 230 stays just below, since sinh(230) is about 3.9e99,
            // while sinh(1e8) is far above.
            Mpfr big("1e100");
            if (mpfr_cmpabs(y.v, big.v) >= 0) {
                EXPECT_NE(s.rows[1].find("Math ERROR"), std::string::npos) << s.result;
                continue;
            }
            want = Shown(y.v);
            if (!want.empty()) {
                EXPECT_EQ(s.result, want);
            }
        }
    }
    // Random arguments over several magnitudes.
    std::mt19937_64 rng(18);
    // The fixed seed makes the run repeatable. Converting the exponent to int cuts towards zero,
    // so in practice it runs from -5 to 1 and the arguments stay below 100.
    std::uniform_real_distribution<double> mant(1.0, 10.0), expo(-6, 2);
    for (int n = 0; n < 60; ++n) {
        // Taking the functions in turn gives each of the six ten arguments.
        const HypFunction& f = kHyp[size_t(n) % 6];
        char text[40];
        const int e10 = int(expo(rng));
        double v = mant(rng) * std::pow(10.0, e10);
        // atanh needs |x| < 1: a mantissa below 10 divided by 10.01 stays under 1, and the
        // exponent is held at 0 or less.
        if (f.key == 6)
            v = mant(rng) / 10.01 * std::pow(10.0, std::min(e10, 0)); // |x| < 1
        // acosh is defined from 1 upwards, so its arguments are shifted by 1 and are left out of
        // the sign change below.
        if (f.key == 5)
            v = 1 + v;
        if (n % 4 == 1 && f.key != 5)
            v = -v;
        // The exponent comes out with a sign and at least two digits, which is shortened to what a
        // user would type: "e-05" becomes "e-5" and "e+00" disappears.
        std::snprintf(text, sizeof text, "%.9e", v);
        std::string a = text;
        const auto e = a.find('e');
        std::string exp = a.substr(e + 1);
        const bool neg = exp[0] == '-';
        exp.erase(0, 1);
        while (exp.size() > 1 && exp[0] == '0')
            exp.erase(0, 1);
        a = a.substr(0, e) + (exp == "0" ? "" : "e" + std::string(neg ? "-" : "") + exp);
        SCOPED_TRACE(std::string(f.name) + "(" + a + ")");
        // The reference starts from the typed text, not from v, so the calculator and MPFR
        // evaluate the same decimal number.
        Mpfr x(a.c_str()), y;
        f.ref(y.v, x.v, MPFR_RNDN);
        const std::string want = Shown(y.v);
        const Screen s = Keys("AC Optn " + std::to_string(f.key) + " " + KeysOf(a) + " Equ");
        if (!want.empty()) {
            EXPECT_EQ(s.result, want);
        }
    }
    EXPECT_LT(m.LongestEvent(), 150000);
    std::printf("longest hyperbolic key event: %lld instructions\n",
                static_cast<long long>(m.LongestEvent()));
}

TEST_F(Units, HyperbolicDomainsAreMathErrors)
{
    // acosh below 1 and atanh at or beyond ±1 are outside the domain. sinh and cosh of ±250 fail
    // by size instead, at about 1.9e108.
    for (const char* keys : {"Optn 5 0 Dot 5 Equ", "Optn 6 1 Equ", "Optn 6 Neg 2 Equ",
                             "Optn 1 2 5 0 Equ", "Optn 2 Neg 2 5 0 Equ"}) {
        SCOPED_TRACE(keys);
        EXPECT_NE(Keys(std::string("AC ") + keys).rows[1].find("Math ERROR"), std::string::npos);
    }
}

} // namespace
} // namespace fwcalc
