// The Complex mode as a user reaches it with the keys: i, the operations
// with their complex meaning, the real-only functions, Ans, and the result
// read back from the display (a+bi or r∠θ on the result line when both
// parts show in fixed notation and fit its 192 columns, else the real part
// in large digits and "Im=" with the imaginary part on the line above),
// checked against MPC at 256 bits rounded to the shown digits here,
// independently of the firmware.
#include "CalcTest.h"
#include "NormText.h"

#include <gtest/gtest.h>
#include <mpc.h>
#include <mpfr.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace fwcalc {
namespace {

class Complex : public CalcTest
{
protected:
    // The keys typed after MENU 2, with the longest key event held to the
    // budget of every key.
    Screen Run(const std::string& keys)
    {
        Keys("Menu 2");
        m.ResetEventCount();
        const Screen s = Keys(keys);
        EXPECT_LE(m.LongestEvent(), 200000) << keys;
        longest_ = std::max(longest_, m.LongestEvent());
        EXPECT_TRUE(s.cmplx) << keys;
        return s;
    }
    void TearDown() override
    {
        std::printf("the longest key event: %lld instructions\n", static_cast<long long>(longest_));
    }
    int64_t longest_ = 0;
};

// The columns a text takes on the result line: 9 a character, 4 the dot.
int LineWidth(const std::string& text)
{
    int width = 0;
    for (size_t k = 0; k < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        width += c == '.' ? 4 : 9;
        k += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; // one UTF-8 character
    }
    return width;
}

// What the display shows of two parts' texts joined on the result line
// (joined) or, when either has an exponent or the line is wider than the
// display, of the first in large digits and `name` with the second above.
void Shown(const std::string& first, const std::string& second, const std::string& joined,
           const std::string& name, std::string* result, std::string* above)
{
    const bool fixed =
        first.find(" x10 ") == std::string::npos && second.find(" x10 ") == std::string::npos;
    if (fixed && LineWidth(joined) <= 192) {
        *result = joined;
        *above = "";
    } else {
        *result = first;
        *above = name + second;
    }
}

// What a value shows: the real part alone when the imaginary part is 0,
// else a+bi (bi alone when a is 0; i for 1i) or the fallback form.
// nearTie: a part lies too close to a rounding boundary of the shown
// digits to decide.
void Expected(const mpc_t z, std::string* result, std::string* second, bool* nearTie)
{
    bool tie = false;
    const std::string re = NormText(mpc_realref(z), &tie);
    *nearTie = *nearTie || tie;
    *result = re;
    *second = "";
    if (mpfr_zero_p(mpc_imagref(z)))
        return;
    const std::string im = NormText(mpc_imagref(z), &tie);
    *nearTie = *nearTie || tie;
    std::string joined = mpfr_zero_p(mpc_realref(z)) ? "" : re;
    if (!joined.empty() && im[0] != '-')
        joined += "+";
    joined += (im == "1" ? "" : im == "-1" ? "-" : im) + "i";
    Shown(re, im, joined, "Im=", result, second);
}

// What r∠θ shows after ▸r∠θ: r∠θ on the result line or r and "θ=" θ.
void ExpectedPolar(const mpfr_t r, const mpfr_t theta, std::string* result, std::string* second,
                   bool* nearTie)
{
    const std::string rt = NormText(r, nearTie);
    const std::string tt = NormText(theta, nearTie);
    Shown(rt, tt, rt + "∠" + tt, "θ=", result, second);
}

// The keys of a number of tenths without its sign: 123 gives "1 2 Dot 3".
std::string TenthsKeys(int v)
{
    std::string text = std::to_string(std::abs(v) / 10);
    if (v % 10 != 0)
        text += "." + std::to_string(std::abs(v) % 10);
    std::string keys;
    for (char c : text)
        keys += (keys.empty() ? "" : " ") + (c == '.' ? std::string("Dot") : std::string(1, c));
    return keys;
}

// The keys of a complex number of tenths in parentheses: "(1.5-2i)".
std::string ComplexKeys(int re, int im)
{
    return "LPar " + std::string(re < 0 ? "Neg " : "") + TenthsKeys(re) +
           (im < 0 ? " Sub " : " Add ") + TenthsKeys(im) + " Alpha Eng RPar";
}

TEST_F(Complex, ExampleAndEdgeCases)
{
    struct Case
    {
        const char* keys;
        const char* result;
        const char* second;
    };
    const std::vector<Case> cases = {
        {"LPar 3 Add 4 Alpha Eng RPar PowX2 Equ", "-7+24i", ""},
        {"Alpha Eng PowX2 Equ", "-1", ""},
        {"Alpha Eng Mul Alpha Eng Equ", "-1", ""},
        {"1 Div Alpha Eng Equ", "-i", ""},
        {"Alpha Eng Inv Equ", "-i", ""},
        {"Alpha Eng PowXY 4 Equ", "1", ""},
        {"Alpha Eng PowXY 9 9 Equ", "-i", ""},
        {"Alpha Eng PowXY Neg 9 9 Equ", "i", ""},
        {"Alpha Eng Shift PowX2 Equ", "-i", ""},
        {"LPar 1 Add Alpha Eng RPar PowXY Neg 2 Equ", "-0.5i", ""},
        {"LPar 2 Add 3 Alpha Eng RPar LPar 2 Sub 3 Alpha Eng RPar Equ", "13", ""},
        {"3 Alpha Eng Sub 3 Alpha Eng Equ", "0", ""},
        {"Neg LPar 2 Sub Alpha Eng RPar Equ", "-2+i", ""},
        // Principal square roots: the real part >= 0, the sign of the
        // imaginary part that of the radicand's.
        {"Sqrt Neg 4 RPar Equ", "2i", ""},
        {"Sqrt 3 Add 4 Alpha Eng RPar Equ", "2+i", ""},
        {"Sqrt Neg 3 Sub 4 Alpha Eng RPar Equ", "1-2i", ""},
        {"Sqrt Neg 3 Add 4 Alpha Eng RPar Equ", "1+2i", ""},
        // Too wide for the line (206 columns): the fallback.
        {"Sqrt Alpha Eng RPar Equ", "0.7071067812", "Im=0.7071067812"},
        {"Sqrt Neg 2 Alpha Eng RPar Equ", "1-i", ""},
        {"Sqrt 9 RPar Equ", "3", ""},
        // Real values in the Complex mode compute as in Calculate.
        {"2 PowXY 1 0 Equ", "1024", ""},
        {"Sin 3 0 RPar Equ", "0.5", ""},
        // OPTN: 1 arg(, 2 Conjg(, 3 Abs(, 4 Re(, 5 Im( (degrees).
        {"Optn 1 1 Add Alpha Eng RPar Equ", "45", ""},
        {"Optn 1 Neg 1 RPar Equ", "180", ""},
        {"Optn 1 Neg Alpha Eng RPar Equ", "-90", ""},
        {"Optn 1 Neg 1 Sub Alpha Eng RPar Equ", "-135", ""},
        {"Optn 2 3 Add 4 Alpha Eng RPar Equ", "3-4i", ""},
        {"Optn 3 3 Add 4 Alpha Eng RPar Equ", "5", ""},
        {"Optn 3 Neg 2 RPar Equ", "2", ""},
        {"Optn 4 3 Sub 4 Alpha Eng RPar Equ", "3", ""},
        {"Optn 5 3 Sub 4 Alpha Eng RPar Equ", "-4", ""},
        {"Optn 5 7 RPar Equ", "0", ""},
        {"LPar 2 Add Alpha Eng RPar Optn 2 2 Add Alpha Eng RPar Equ", "5", ""},
        // Polar numbers r∠θ (degrees) and back.
        {"2 Shift Neg 3 0 Equ", "1.732050808+i", ""},
        {"1 Shift Neg 9 0 Equ", "i", ""},
        {"2 Shift Neg Neg 9 0 Equ", "-2i", ""},
        {"4 Shift Neg 1 8 0 Equ", "-4", ""},
        {"Optn 3 2 Shift Neg 3 0 RPar Equ", "2", ""},
        {"Optn 1 2 Shift Neg 3 0 RPar Equ", "30", ""},
        {"Optn 1 5 Shift Neg Neg 1 2 0 RPar Equ", "-120", ""},
        {"1 Add 2 Shift Neg 9 0 Equ", "1+2i", ""},
        // OPTN 6 ▸r∠θ shows r∠θ (r and θ= above it when too wide), OPTN 7
        // ▸a+bi the parts.
        {"LPar 1 Add Alpha Eng RPar Optn 6 Equ", "1.414213562∠45", ""},
        {"Neg 4 Optn 6 Equ", "4∠180", ""},
        {"Neg 3 Sub 4 Alpha Eng Optn 6 Equ", "5∠-126.8698976", ""},
        {"1 Add 2 Alpha Eng Optn 6 Equ", "2.236067977", "θ=63.43494882"},
        {"Alpha Eng Optn 6 Equ", "1∠90", ""},
        {"2 Shift Neg 3 0 Optn 6 Equ", "2∠30", ""},
        {"2 Shift Neg 3 0 Optn 7 Equ", "1.732050808+i", ""},
        {"5 Optn 7 Equ", "5", ""},
        // Ans keeps both parts.
        {"2 Add Alpha Eng Equ Ans Mul Alpha Eng Equ", "-1+2i", ""},
        // The line's width: 189 columns fit, 198 do not; an exponent in
        // either part keeps the fallback.
        {"1 2 3 4 5 6 7 8 9 Add 1 2 3 4 5 6 7 8 9 0 Alpha Eng Equ", "123456789+1234567890i", ""},
        {"1 2 3 4 5 6 7 8 9 0 Add 1 2 3 4 5 6 7 8 9 0 Alpha Eng Equ", "1234567890",
         "Im=1234567890"},
        {"1 x10 2 0 Add Alpha Eng Equ", "1 x10 20", "Im=1"},
        {"1 Add 1 x10 Neg 2 0 Alpha Eng Equ", "1", "Im=1ᴇ-20"},
    };
    for (const Case& c : cases) {
        const Screen s = Run(c.keys);
        EXPECT_EQ(s.result, c.result) << c.keys;
        EXPECT_EQ(s.second, c.second) << c.keys;
        EXPECT_TRUE(s.faults.empty()) << c.keys;
        Keys("AC");
    }
}

TEST_F(Complex, ErrorsOfComplexValues)
{
    // Divisions by 0, powers without a complex meaning here, real-only
    // functions of a complex value, and i outside the Complex mode.
    const std::vector<const char*> math = {
        "LPar 1 Add Alpha Eng RPar Div 0 Equ",
        "Alpha Eng Div LPar 0 Alpha Eng RPar Equ",
        "LPar 0 Alpha Eng RPar Inv Equ",
        "Alpha Eng PowXY Dot 5 Equ",
        "2 PowXY Alpha Eng Equ",
        "Alpha Eng PowXY 1 0 0 Equ",
        "Sin Alpha Eng RPar Equ",
        "Ln 1 Add Alpha Eng RPar Equ",
        "LogXY 2 Alpha Eng RPar Equ",
        "LPar 1 Add Alpha Eng RPar Shift Inv Equ",
        "Alpha Eng Shift Neg 3 0 Equ",
        "2 Shift Neg Alpha Eng Equ",
    };
    for (const char* keys : math) {
        const Screen s = Run(keys);
        EXPECT_NE(s.rows[1].find("Math ERROR"), std::string::npos) << keys;
        Keys("AC");
    }
    // The imaginary parts' stack holds 15 values: 1+(1+(...(1+i)...)).
    auto nested = [](int n) {
        std::string keys;
        for (int k = 0; k < n; ++k)
            keys += "1 Add LPar ";
        return keys + "Alpha Eng Equ";
    };
    Screen s = Run(nested(14));
    EXPECT_EQ(s.result, "14+i");
    EXPECT_EQ(s.second, "");
    Keys("AC");
    s = Run(nested(15));
    EXPECT_NE(s.rows[1].find("Math ERROR"), std::string::npos) << "15 open";
    for (const char* keys : {"Alpha Eng Equ", "2 Shift Neg 3 0 Equ"}) {
        Keys("AC Menu 1");
        s = Keys(keys);
        EXPECT_NE(s.rows[1].find("Math ERROR"), std::string::npos) << keys << " in Calculate";
        EXPECT_FALSE(s.cmplx);
    }
}

// Both parts in the number format of SETUP: Fix on the result line, Sci
// and ENG (an exponent) in the fallback form.
TEST_F(Complex, NumberFormatsOfSetup)
{
    struct Case
    {
        const char* setup;
        const char* keys;
        const char* result;
        const char* second;
    };
    const std::vector<Case> cases = {
        {"Shift Menu 4 2", "LPar 3 Add 4 Alpha Eng RPar PowX2 Equ", "-7.00+24.00i", ""},
        {"Shift Menu 4 2", "1 Div Alpha Eng Equ", "-1.00i", ""},
        {"Shift Menu 4 3", "2 Shift Neg 3 0 Optn 6 Equ", "2.000∠30.000", ""},
        {"Shift Menu 4 9", "Sqrt Alpha Eng RPar Equ", "0.707106781", "Im=0.707106781"},
        {"Shift Menu 5 3", "LPar 3 Add 4 Alpha Eng RPar PowX2 Equ", "-7.00 x10 0", "Im=2.40ᴇ1"},
        {"Shift Menu 6", "LPar 3 Add 4 Alpha Eng RPar PowX2 Equ Eng", "-7 x10 0", "Im=24ᴇ0"},
    };
    for (const Case& c : cases) {
        Keys("Menu 2 " + std::string(c.setup));
        const Screen s = Run(c.keys);
        EXPECT_EQ(s.result, c.result) << c.setup << " " << c.keys;
        EXPECT_EQ(s.second, c.second) << c.setup << " " << c.keys;
        EXPECT_TRUE(s.faults.empty()) << c.keys;
        Keys("AC Shift Menu 6");
    }
}

// Random (a+bi) op (c+di) with one-decimal parts, and x², x⁻¹, √ of one
// of them (a fixed seed).
TEST_F(Complex, RandomTableAgainstMpc)
{
    std::mt19937 rng(2);
    std::uniform_int_distribution<int> part(-999, 999);
    const char* ops[] = {"Add", "Sub", "Mul", "Div", "PowX2", "Inv", "Sqrt", "Pow3"};
    mpc_t x, y, z;
    mpc_init2(x, 256);
    mpc_init2(y, 256);
    mpc_init2(z, 256);
    int checked = 0;
    for (int t = 0; t < 64; ++t) {
        const int a = part(rng), b = part(rng), c = part(rng), d = part(rng);
        const std::string op = ops[t % 8];
        // Exactly the decimal parts typed.
        mpfr_set_si(mpc_realref(x), a, MPFR_RNDN);
        mpfr_div_ui(mpc_realref(x), mpc_realref(x), 10, MPFR_RNDN);
        mpfr_set_si(mpc_imagref(x), b, MPFR_RNDN);
        mpfr_div_ui(mpc_imagref(x), mpc_imagref(x), 10, MPFR_RNDN);
        mpfr_set_si(mpc_realref(y), c, MPFR_RNDN);
        mpfr_div_ui(mpc_realref(y), mpc_realref(y), 10, MPFR_RNDN);
        mpfr_set_si(mpc_imagref(y), d, MPFR_RNDN);
        mpfr_div_ui(mpc_imagref(y), mpc_imagref(y), 10, MPFR_RNDN);
        std::string keys;
        if (op == "Add" || op == "Sub" || op == "Mul" || op == "Div") {
            keys = ComplexKeys(a, b) + " " + op + " " + ComplexKeys(c, d) + " Equ";
            if (op == "Add")
                mpc_add(z, x, y, MPC_RNDNN);
            else if (op == "Sub")
                mpc_sub(z, x, y, MPC_RNDNN);
            else if (op == "Mul")
                mpc_mul(z, x, y, MPC_RNDNN);
            else
                mpc_div(z, x, y, MPC_RNDNN);
        } else if (op == "PowX2") {
            keys = ComplexKeys(a, b) + " PowX2 Equ";
            mpc_sqr(z, x, MPC_RNDNN);
        } else if (op == "Inv") {
            keys = ComplexKeys(a, b) + " Inv Equ";
            mpc_ui_div(z, 1, x, MPC_RNDNN);
        } else if (op == "Pow3") {
            keys = ComplexKeys(a, b) + " PowXY 3 Equ";
            mpc_pow_ui(z, x, 3, MPC_RNDNN);
        } else {
            keys = "Sqrt " + ComplexKeys(a, b).substr(5) + " Equ";
            mpc_sqrt(z, x, MPC_RNDNN);
        }
        std::string result, second;
        bool nearTie = false;
        Expected(z, &result, &second, &nearTie);
        if (nearTie)
            continue;
        const Screen s = Run(keys);
        EXPECT_EQ(s.result, result) << keys;
        EXPECT_EQ(s.second, second) << keys;
        Keys("AC");
        ++checked;
    }
    mpc_clear(x);
    mpc_clear(y);
    mpc_clear(z);
    EXPECT_GE(checked, 56);
}

// The Complex mode's RAM is the Equation mode's while that one runs:
// choosing the Complex mode again starts with Ans real (its real part).
TEST_F(Complex, AnsAfterTheEquationModeIsReal)
{
    Screen s = Run("2 Add 3 Alpha Eng Equ");
    EXPECT_EQ(s.result, "2+3i");
    Keys("Menu 5 2 1 Equ Neg 6 Equ 1 1 Equ Neg 6 Equ Equ Equ");
    s = Run("Ans Equ");
    EXPECT_EQ(s.result, "2");
    EXPECT_EQ(s.second, "");
    s = Run("Ans Add Alpha Eng Equ");
    EXPECT_EQ(s.result, "2+i");
    EXPECT_EQ(s.second, "");
}

// Random r∠θ in degrees against MPFR's cosine and sine, and back with
// Abs( and arg( (a fixed seed).
TEST_F(Complex, PolarRoundTrips)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> radius(1, 999), angle(-179, 180);
    mpfr_t t, c;
    mpfr_inits2(256, t, c, static_cast<mpfr_ptr>(nullptr));
    mpc_t z;
    mpc_init2(z, 256);
    int checked = 0;
    for (int k = 0; k < 16; ++k) {
        const int r = radius(rng), deg = angle(rng);
        const std::string polar = TenthsKeys(r) + " Shift Neg " + (deg < 0 ? "Neg " : "") +
                                  TenthsKeys(10 * std::abs(deg));
        mpfr_const_pi(t, MPFR_RNDN);
        mpfr_mul_si(t, t, deg, MPFR_RNDN);
        mpfr_div_ui(t, t, 180, MPFR_RNDN);
        mpfr_set_si(c, r, MPFR_RNDN);
        mpfr_div_ui(c, c, 10, MPFR_RNDN);
        mpfr_cos(mpc_realref(z), t, MPFR_RNDN);
        mpfr_sin(mpc_imagref(z), t, MPFR_RNDN);
        mpfr_mul(mpc_realref(z), mpc_realref(z), c, MPFR_RNDN);
        mpfr_mul(mpc_imagref(z), mpc_imagref(z), c, MPFR_RNDN);
        if (deg % 90 == 0)
            continue; // exact axes are in the edge table
        std::string result, second;
        bool nearTie = false;
        Expected(z, &result, &second, &nearTie);
        if (nearTie)
            continue;
        Screen s = Run(polar + " Equ");
        EXPECT_EQ(s.result, result) << polar;
        EXPECT_EQ(s.second, second) << polar;
        Keys("AC");
        s = Run("Optn 3 " + polar + " RPar Equ");
        EXPECT_EQ(s.result, NormText(c, &nearTie)) << "Abs " << polar;
        Keys("AC");
        s = Run("Optn 1 " + polar + " RPar Equ");
        EXPECT_EQ(s.result, std::to_string(deg)) << "arg " << polar;
        Keys("AC");
        // And back to r∠θ on the result line (or r and θ= above it).
        mpfr_set_si(t, deg, MPFR_RNDN);
        ExpectedPolar(c, t, &result, &second, &nearTie);
        s = Run(polar + " Optn 6 Equ");
        EXPECT_EQ(s.result, result) << "▸r∠θ " << polar;
        EXPECT_EQ(s.second, second) << "▸r∠θ " << polar;
        Keys("AC");
        ++checked;
    }
    mpc_clear(z);
    mpfr_clears(t, c, static_cast<mpfr_ptr>(nullptr));
    EXPECT_GE(checked, 12);
}

} // namespace
} // namespace fwcalc
