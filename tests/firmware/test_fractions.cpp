// Exact fractions: entries with the fraction bar keep numerator and
// denominator exactly through + - x /, x^2, x^3, x^-1 and integer powers,
// and show the fraction whenever the value is one with a denominator below
// 10000 (S<->D and SHIFT S<->D then switch its forms). The expected values
// come from exact rational arithmetic (Boost.Multiprecision), the decimal
// forms from MPFR, rounded to the shown digits here.
#include "CalcTest.h"
#include "NormText.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace fwcalc {
namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

const cpp_int kMaxDen = 10000;
const cpp_int kMaxNum = cpp_int("10000000000");

// What the display shows for the exact value v as the calculator's result of
// a fraction entry: "p⌟q" (improper), or with mixed "w⌟r⌟q"; a whole number
// or a value that is no such fraction as its decimal ("" when a 10-digit
// rounding is too close to call).
std::string Shown(const cpp_rational& v, bool mixed = false, bool fraction = true)
{
    const cpp_int p = numerator(v), q = denominator(v);
    const cpp_int ap = abs(p);
    if (fraction && q != 1 && q < kMaxDen && ap < kMaxNum) {
        const std::string sign = p < 0 ? "-" : "";
        if (mixed && ap > q)
            return sign + cpp_int(ap / q).str() + "⌟" + cpp_int(ap % q).str() + "⌟" + q.str();
        return sign + ap.str() + "⌟" + q.str();
    }
    return DecimalText(p.str(), q.str());
}

// The keys of a non-negative integer.
std::string Digits(const cpp_int& n)
{
    std::string keys;
    for (char c : n.str())
        keys += (keys.empty() ? "" : " ") + std::string(1, c);
    return keys;
}

class Fractions : public CalcTest
{
protected:
    // Types the entry afresh and checks what it shows (the fraction after
    // the fraction bar, else the decimal), then the other form (S<->D), the
    // first again (S<->D), the mixed and the improper forms (SHIFT S<->D
    // twice). A form too near a rounding boundary to call is not compared.
    void Check(const std::string& keys, const cpp_rational& v)
    {
        SCOPED_TRACE(keys);
        const bool bar = keys.find("Frac") != std::string::npos;
        const std::string fraction = Shown(v), decimal = Shown(v, false, false);
        const std::string first = bar ? fraction : decimal, other = bar ? decimal : fraction;
        const std::string shown[] = {Keys("AC " + keys + " Equ").result, Keys("SD").result,
                                     Keys("SD").result, Keys("Shift SD").result,
                                     Keys("Shift SD").result};
        const std::string want[] = {first, other, first, Shown(v, true), fraction};
        const char* what[] = {"=", "S<->D", "S<->D again", "SHIFT S<->D: mixed",
                              "SHIFT S<->D again: improper"};
        for (int i = 0; i < 5; ++i) {
            if (!want[i].empty()) {
                EXPECT_EQ(shown[i], want[i]) << what[i];
            }
        }
    }
};

cpp_rational Q(long p, long q = 1)
{
    return cpp_rational(p, q);
}

struct FracCase
{
    const char* keys;
    cpp_rational value;
};

TEST_F(Fractions, TextbookEntriesStayExact)
{
    const FracCase cases[] = {
        {"1 Frac 3 Add 1 Frac 3", Q(2, 3)},
        {"1 Frac 7 Mul 6", Q(6, 7)},
        {"2 Frac 7 Mul 3", Q(6, 7)},
        {"LPar 9 Shift Frac 2 2 Frac 5 5 RPar Div LPar 4 5 5 Frac 2 7 3 RPar", Q(141, 25)},
        {"1 Frac 3 Add 1 Frac 3 Add 1 Frac 3 Add 1 Frac 3 Add 1 Frac 3 Add 1 Frac 3 Add 1 Frac 3",
         Q(7, 3)},
        {"1 Frac 7 Add 1 Frac 7 Add 1 Frac 7 Add 1 Frac 7 Add 1 Frac 7 Add 1 Frac 7 Add 1 Frac 7 "
         "Add 1 Frac 7 Add 1 Frac 7 Add 1 Frac 7",
         Q(10, 7)},
        {"1 Frac 3 Add 1 Frac 7 Add 2 Frac 3 Add 6 Frac 7 Sub 1 Frac 2 1", Q(41, 21)},
        {"Neg 2 Shift Frac 1 Frac 3 Sub 1 Shift Frac 1 Frac 6", Q(-7, 2)},
        {"Neg 1 Shift Frac 1 Frac 3 Mul 3 Shift Frac 3 Frac 4", Q(-5, 1)},
        {"3 Frac 4 Sub 5 Shift Frac 5 Frac 6", Q(-61, 12)},
        {"LPar 2 Frac 3 RPar PowX2", Q(4, 9)},
        {"LPar 2 Frac 3 RPar Shift PowX2", Q(8, 27)},
        {"LPar 2 Frac 3 RPar Inv", Q(3, 2)},
        {"LPar 2 Frac 3 RPar PowXY 5", Q(32, 243)},
        {"LPar 2 Frac 3 RPar PowXY Neg 2", Q(9, 4)},
        {"LPar Neg 3 Frac 4 RPar PowXY 3", Q(-27, 64)},
        {"0 Dot 2 5 Add 1 Frac 3", Q(7, 12)},
        {"1 Frac 3 Mul 0 Dot 3", Q(1, 10)},
        {"1 Dot 5 Frac 4", Q(3, 8)},
        {"1 Frac 9 9 7 3 Mul 1 Frac 9 9 6 7 Mul 9 9 6 7", Q(1, 9973)},
        {"1 Frac 9 9 9 9 Add 1 Frac 9 9 9 8", Q(19997, 99970002)},
        {"1 Frac 3 Sub 1 Frac 3", Q(0)},
        {"5 Frac 1 0 Add 1 Frac 2", Q(1)},
        {"1 Frac 3 Div 1 Frac 3 Div 1 Frac 3", Q(3)},
        {"1 2 3 4 Frac 9 9 9 7 Add 1 Frac 9 9 9 9", Q(12348763, 99960003)},
        {"1 Frac 3 Mul 1 x10 1 2", cpp_rational(cpp_int("1000000000000"), 3)},
        {"1 Frac 3 Mul 3 Frac 7 Mul 7 Frac 1 1 Mul 1 1 Frac 1 3 Mul 1 3", Q(1)},
        {"2 Frac 3 Mul 4 Frac 5 Add 1 Frac 6 Div 5 Frac 8", Q(4, 5)},
    };
    for (const FracCase& c : cases)
        Check(c.keys, c.value);
}

TEST_F(Fractions, AnsCarriesItsExactValueIntoTheNextEntry)
{
    Keys("1 Frac 3 Add 1 Frac 3 Equ");
    EXPECT_EQ(Keys("Ans Add 1 Frac 3 Equ").result, "1");
    EXPECT_EQ(Keys("Ans Div 7 Add 1 Frac 7 Equ").result, "2⌟7");
    EXPECT_EQ(Keys("SD").result, "0.2857142857");
    EXPECT_EQ(Keys("SD").result, "2⌟7");
}

TEST_F(Fractions, LeavingTheRationalsGivesTheDecimal)
{
    EXPECT_EQ(Keys("AC 1 Frac 3 Mul Sqrt 2 Equ").result, "0.4714045208");
    EXPECT_EQ(Keys("AC 1 Frac 2 Mul Shift x10 Equ").result, "1.570796327");
    EXPECT_EQ(Keys("AC 1 Frac 4 Add Sin 3 0 RPar Equ").result, "3⌟4")
        << "the decimal 0.75 is still found as a fraction";
}

// Random entries of fractions, mixed numbers, integers and terminating
// decimals with the four operations, squares, cubes, reciprocals and small
// powers, against exact rational arithmetic.
struct Term
{
    std::string keys;
    cpp_rational value;
};

Term RandomAtom(std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> kind(0, 4), small(1, 60), den(2, 40);
    switch (kind(rng)) {
    case 0: {
        const int a = small(rng), b = den(rng);
        return {Digits(a) + " Frac " + Digits(b), cpp_rational(a, b)};
    }
    case 1: {
        const int w = small(rng) % 9 + 1, a = small(rng), b = den(rng);
        return {Digits(w) + " Shift Frac " + Digits(a) + " Frac " + Digits(b),
                cpp_rational(w) + cpp_rational(a, b)};
    }
    case 2: {
        const int n = small(rng);
        return {Digits(n), cpp_rational(n)};
    }
    case 3: {
        const int n = small(rng), d = small(rng) % 4; // n / 10^d
        std::string text = std::to_string(n);
        while (int(text.size()) <= d)
            text = "0" + text;
        text.insert(text.size() - size_t(d), ".");
        std::string keys;
        for (char c : text)
            keys += (keys.empty() ? "" : " ") + (c == '.' ? std::string("Dot") : std::string(1, c));
        int ten = 1;
        for (int i = 0; i < d; ++i)
            ten *= 10;
        return {keys, cpp_rational(n, ten)};
    }
    default: {
        const int a = small(rng), b = den(rng);
        Term t{"LPar " + Digits(a) + " Frac " + Digits(b) + " RPar", cpp_rational(a, b)};
        switch (small(rng) % 4) {
        case 0: return {t.keys + " PowX2", t.value * t.value};
        case 1: return {t.keys + " Shift PowX2", t.value * t.value * t.value};
        case 2: return {t.keys + " Inv", 1 / t.value};
        default: return {t.keys + " PowXY Neg 2", 1 / (t.value * t.value)};
        }
    }
    }
}

TEST_F(Fractions, RandomEntriesMatchExactArithmetic)
{
    std::mt19937_64 rng(20261219);
    std::uniform_int_distribution<int> terms(2, 4), op(0, 3);
    int fractions = 0;
    m.ResetEventCount();
    for (int n = 0; n < 120; ++n) {
        // a op b op c ..., x and / before + and -.
        std::vector<Term> atoms;
        std::vector<int> ops;
        const int count = terms(rng);
        for (int i = 0; i < count; ++i) {
            atoms.push_back(RandomAtom(rng));
            if (i > 0)
                ops.push_back(op(rng));
        }
        std::string keys = atoms[0].keys;
        static const char* kOpKeys[] = {"Add", "Sub", "Mul", "Div"};
        for (size_t i = 0; i < ops.size(); ++i)
            keys += std::string(" ") + kOpKeys[ops[i]] + " " + atoms[i + 1].keys;
        // Evaluate with precedence: products first.
        std::vector<cpp_rational> sums{atoms[0].value};
        std::vector<int> signs{1};
        for (size_t i = 0; i < ops.size(); ++i) {
            const cpp_rational& b = atoms[i + 1].value;
            if (ops[i] == 2)
                sums.back() *= b;
            else if (ops[i] == 3)
                sums.back() /= b;
            else {
                sums.push_back(b);
                signs.push_back(ops[i] == 0 ? 1 : -1);
            }
        }
        cpp_rational v = 0;
        for (size_t i = 0; i < sums.size(); ++i)
            v += signs[i] * sums[i];
        if (denominator(v) != 1 && denominator(v) < kMaxDen && abs(numerator(v)) < kMaxNum)
            ++fractions;
        Check(keys, v);
    }
    EXPECT_GE(fractions, 60) << "the table should be mostly fractions";
    // Every key event within the calculator's budget of instructions.
    EXPECT_LT(m.LongestEvent(), 150000);
    std::printf("longest key event of the random fraction entries: %lld instructions\n",
                static_cast<long long>(m.LongestEvent()));
}

} // namespace
} // namespace fwcalc
