// The Statistics mode as a user reaches it with the keys: the data editor,
// the calculation line's OPTN list, and every statistic read back from the
// display against exact rational arithmetic (square roots by MPFR at 256
// bits), rounded to the shown digits here, independently of the firmware.
#include "CalcTest.h"
#include "NormText.h"

// (GCC 12 takes a static zero of the rational type's negation for an
// uninitialized one)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/multiprecision/cpp_int.hpp>
#pragma GCC diagnostic pop
#include <gtest/gtest.h>
#include <mpfr.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace fwcalc {
namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

using Stat = CalcTest;

// The keys that type the decimal text t ("-2.5", "1.5e-3").
std::string TypeKeys(const std::string& t)
{
    // One character becomes one key name, with a space between names. A digit is its own key name,
    // and a minus is the sign key Neg, in the mantissa and the exponent alike: "-2.5" gives "Neg 2
    // Dot 5" and "1.5e-3" gives "1 Dot 5 x10 Neg 3".
    std::string keys;
    for (char c : t) {
        std::string k;
        if (c == '-')
            k = "Neg";
        else if (c == '.')
            k = "Dot";
        else if (c == 'e')
            k = "x10";
        else
            k = std::string(1, c);
        keys += (keys.empty() ? "" : " ") + k;
    }
    return keys;
}

// The exact value of the decimal text t.
cpp_rational Exact(const std::string& t)
{
    // The text is taken apart into a signed integer and a power of ten, so no binary floating
    // point touches the value. "-2.5" becomes -25 with exp10 = -1, that is -25/10.
    std::string s = t;
    int exp10 = 0;
    const size_t e = s.find('e');
    if (e != std::string::npos) {
        exp10 = std::stoi(s.substr(e + 1));
        s = s.substr(0, e);
    }
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
        neg = true;
        s = s.substr(1);
    }
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // Dropping the point multiplies the digits by ten for each decimal place, and the exponent
        // takes that back: "1.5e-3" has exp10 = -3 - 1 = -4 and digits 15, so the value is
        // 15/10000.
        exp10 -= int(s.size() - dot - 1);
        s.erase(dot, 1);
    }
    cpp_rational v{cpp_int(neg ? "-" + s : s)};
    cpp_int ten = 1;
    // The loop counts the exponent's size only. The sign then decides between dividing and
    // multiplying, which keeps the power itself an integer.
    for (int k = 0; k < (exp10 < 0 ? -exp10 : exp10); ++k)
        ten *= 10;
    v = exp10 < 0 ? v / cpp_rational(ten) : v * cpp_rational(ten);
    return v;
}

// The display's text of the exact v, or of √v when root ("" near a rounding
// boundary).
std::string Shown(const cpp_rational& v, bool root = false)
{
    // Numerator and denominator reach MPFR as decimal integers, so the rounding begins with the
    // division. The root is taken from that 256-bit quotient, far finer than the digits shown.
    mpfr_t a, b;
    mpfr_init2(a, 256);
    mpfr_init2(b, 256);
    mpfr_set_str(a, numerator(v).str().c_str(), 10, MPFR_RNDN);
    mpfr_set_str(b, denominator(v).str().c_str(), 10, MPFR_RNDN);
    mpfr_div(a, a, b, MPFR_RNDN);
    if (root)
        mpfr_sqrt(a, a, MPFR_RNDN);
    // NormText reports through tie that the value lies too close to a rounding boundary to settle
    // the last digit. Callers must test for the empty text and skip the comparison.
    bool tie = false;
    std::string t = NormText(a, &tie);
    mpfr_clear(a);
    mpfr_clear(b);
    return tie ? "" : t;
}

// Exact statistics of one data set. sx to sxy are plain sums over the rows; sxx, syy and sxy_c are
// sums of products of deviations from the means mx and my, so sxy and sxy_c are different
// quantities.
struct Reference
{
    cpp_rational n, sx, sx2, sy, sy2, sxy, mx, my, sxx, syy, sxy_c, min, max, med;
};

// Needs at least one x, since it divides by n and reads the ends of the sorted copy. ys is either
// empty, which leaves the y sums at 0, or as long as xs, because both are indexed by the same k.
Reference Compute(const std::vector<std::string>& xs, const std::vector<std::string>& ys)
{
    // The sums rely on a default-constructed cpp_rational being 0.
    Reference r;
    std::vector<cpp_rational> x, y;
    for (const auto& t : xs)
        x.push_back(Exact(t));
    for (const auto& t : ys)
        y.push_back(Exact(t));
    r.n = cpp_rational(int(x.size()));
    for (size_t k = 0; k < x.size(); ++k) {
        r.sx += x[k];
        r.sx2 += x[k] * x[k];
        if (!y.empty()) {
            r.sy += y[k];
            r.sy2 += y[k] * y[k];
            r.sxy += x[k] * y[k];
        }
    }
    r.mx = r.sx / r.n;
    r.my = r.sy / r.n;
    // Deviations need the finished means, hence a second pass. For 1, 2, 3, 4 the mean is 5/2 and
    // sxx = 9/4 + 1/4 + 1/4 + 9/4 = 5.
    for (size_t k = 0; k < x.size(); ++k) {
        const cpp_rational dx = x[k] - r.mx;
        r.sxx += dx * dx;
        if (!y.empty()) {
            const cpp_rational dy = y[k] - r.my;
            r.syy += dy * dy;
            r.sxy_c += dx * dy;
        }
    }
    // Sorting a copy leaves x in typing order. An odd count has one middle value; an even count
    // takes half the sum of the two middle ones, so 1, 2, 3, 4 gives (s[1] + s[2]) / 2 = 5/2.
    std::vector<cpp_rational> s = x;
    std::sort(s.begin(), s.end());
    r.min = s.front();
    r.max = s.back();
    r.med = s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    return r;
}

// Types the data into the editor of kind 1 (xs) or 2 (xs, ys) and leaves it
// for the calculation line.
void Enter(CalcTest& t, const std::vector<std::string>& xs, const std::vector<std::string>& ys)
{
    // An empty ys selects the one-variable editor. A failed ASSERT in here leaves only this
    // helper, and the calling test goes on.
    CalcMachine& m = t.Machine();
    ASSERT_TRUE(m.PressKeys(ys.empty() ? "AC Menu 3 1" : "AC Menu 3 2"));
    for (const auto& v : xs)
        ASSERT_TRUE(m.PressKeys(TypeKeys(v) + " Equ"));
    // After the last x the cursor is on the row below it, so as many Ups as there are rows lead to
    // the first y: five rows leave it on row 6, and five Ups reach row 1. With 40 rows it already
    // rests on row 40, and the surplus Up does nothing at row 1.
    if (!ys.empty()) {
        ASSERT_TRUE(m.PressKeys("Right"));
        for (size_t k = 0; k < ys.size(); ++k)
            ASSERT_TRUE(m.PressKeys("Up"));
        for (const auto& v : ys)
            ASSERT_TRUE(m.PressKeys(TypeKeys(v) + " Equ"));
    }
    ASSERT_TRUE(m.PressKeys("AC"));
}

// The result of OPTN's entry (page, digit) alone on the calculation line.
std::string Statistic(CalcTest& t, int page, int digit)
{
    // page counts the Down presses, so 0 is the first page; page 1 and digit 9 give "AC Optn Down
    // 9 Equ". The leading AC clears whatever the previous statistic left, so calls can follow one
    // another.
    std::string keys = "AC Optn";
    for (int p = 0; p < page; ++p)
        keys += " Down";
    keys += " " + std::to_string(digit) + " Equ";
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(t.Machine().PressKeys(keys));
    return ReadScreen(t.Machine()).result;
}

// The message on the second row, without its centring.
std::string Error(CalcTest& t)
{
    // A blank row has no first non-space, and find_first_not_of then returns npos, on which substr
    // would throw. Limiting the position to the row's length yields an empty text instead.
    const std::string row = ReadScreen(t.Machine()).rows[1];
    return row.substr(std::min(row.find_first_not_of(' '), row.size()));
}

// --- Single-variable statistics -------------------------------------------------

TEST_F(Stat, ExampleShowsTheStandardDeviation)
{
    Screen s = Keys("Menu 3");
    EXPECT_EQ(s.rows[0], "1:1-Variable");
    EXPECT_EQ(s.rows[1], "2:y=a+bx");
    EXPECT_EQ(s.mark, "STAT");
    s = Keys("1 1 Equ 2 Equ 3 Equ 4 Equ AC Optn");
    EXPECT_EQ(s.rows[0], "1:n    2:x̄    3:σx");
    EXPECT_EQ(s.rows[3], "0:Editor");
    s = Keys("3");
    EXPECT_EQ(s.entry, "σx") << "an operand in the entry";
    // The root of 5/4: the squared deviations of 1, 2, 3, 4 add up to 5, over four rows.
    s = Keys("Equ");
    EXPECT_EQ(s.result, "1.118033989");
    // 2.5×2 + 4 = 9, so statistics mix with ordinary operators and can start a new entry straight
    // after a result.
    s = Keys("Optn 2 Mul 2 Add Optn 1 Equ");
    EXPECT_EQ(s.entry, "x̄×2+n");
    EXPECT_EQ(s.result, "9");
    s = Keys("Sin 3 0 Equ");
    EXPECT_EQ(s.entry, "sin(30") << "a function after a result, under the mode's mark";
    EXPECT_EQ(s.result, "0.5");
}

// Textbook data sets, the classic ill-conditioned one among them, and 40
// rows: every single-variable statistic against the exact values.
TEST_F(Stat, SingleVariableAgainstExactValues)
{
    // In the second set the squares are near 1e18 while the squared deviations add up to only 5,
    // so taking a deviation from the difference of large sums in short precision would lose it.
    // The last set has no spread at all.
    std::vector<std::vector<std::string>> sets = {
        {"1", "2", "3", "4"},
        {"1000000001", "1000000002", "1000000003", "1000000004"},
        {"2", "4", "4", "4", "5", "5", "7", "9"},
        {"-3.5", "0", "2.25", "10", "7"},
        {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"},
        {"1e-5", "3e-5", "2e-5"},
        {"123456.789", "-98765.4321", "5", "5", "77777.7"},
        {"8", "8"},
    };
    std::vector<std::string> forty;
    // 41 is prime, so k × 37 mod 41 runs through 1 to 40 once each in scrambled order: 37.5, 33.5,
    // 29.5 and so on. The order statistics therefore meet unsorted data.
    for (int k = 1; k <= 40; ++k)
        forty.push_back(std::to_string((k * 37) % 41) + ".5");
    sets.push_back(forty);
    for (const auto& xs : sets) {
        Enter(*this, xs, {});
        const Reference r = Compute(xs, {});
        // digit is the key on OPTN's first page, and root asks Shown for the square root of v. The
        // two deviations differ in the divisor, n for digit 3 and n - 1 for digit 4, so each set
        // needs two rows or more.
        const struct
        {
            int digit;
            cpp_rational v;
            bool root;
        } cases[] = {
            {1, r.n, false},        {2, r.mx, false},
            {3, r.sxx / r.n, true}, {4, r.sxx / (r.n - cpp_rational(1)), true},
            {5, r.sx, false},       {6, r.sx2, false},
            {7, r.min, false},      {8, r.max, false},
            {9, r.med, false},
        };
        for (const auto& c : cases) {
            const std::string want = Shown(c.v, c.root);
            if (want.empty())
                continue;
            EXPECT_EQ(Statistic(*this, 0, c.digit), want)
                << xs[0] << ".. (" << xs.size() << " rows), OPTN " << c.digit;
        }
    }
}

// What has no meaning for the data is Math ERROR; n and the sums of no data
// are 0.
TEST_F(Stat, StatisticsWithoutMeaningAreErrors)
{
    // With both lists empty Enter types nothing: it opens the one-variable editor and leaves it
    // again, so n is 0.
    Enter(*this, {}, {});
    EXPECT_EQ(Statistic(*this, 0, 1), "0");
    EXPECT_EQ(Statistic(*this, 0, 5), "0");
    // Means and deviations would divide by n = 0, and a minimum, maximum or median needs a row to
    // come from.
    for (int digit : {2, 3, 4, 7, 8, 9}) {
        Statistic(*this, 0, digit);
        EXPECT_EQ(Error(*this), "Math ERROR") << "no data, OPTN " << digit;
    }
    Enter(*this, {"5"}, {});
    Statistic(*this, 0, 4);
    EXPECT_EQ(Error(*this), "Math ERROR") << "sx of one row";
    // One row has a squared deviation of 0, so dividing by n = 1 gives 0, while digit 4 above
    // would divide by n - 1 = 0.
    EXPECT_EQ(Statistic(*this, 0, 3), "0");
    // Recalled from the history in another mode, a statistic has no data.
    ASSERT_TRUE(m.PressKeys("AC Optn 2 Equ Menu 1 Up"));
    EXPECT_EQ(Show().entry, "x̄");
    ASSERT_TRUE(m.PressKeys("Equ"));
    EXPECT_EQ(Error(*this), "Math ERROR") << "x̄ in Calculate";
}

// --- Paired data, y = a + bx -------------------------------------------------------

// The text of ±√v (the sign of r).
std::string ShownRoot(const cpp_rational& v, bool negative)
{
    // The root itself is never negative, so the sign is put in front of the text. An empty text
    // stays empty, or the caller would compare against a lone "-" instead of skipping.
    const std::string t = Shown(v, true);
    return t.empty() || !negative ? t : "-" + t;
}

TEST_F(Stat, PairedAgainstExactValues)
{
    struct Set
    {
        std::vector<std::string> x, y;
    };
    std::vector<Set> sets = {
        {{"1", "2", "3", "4", "5"}, {"2", "4", "5", "4", "5"}},
        {{"1000000001", "1000000002", "1000000003", "1000000004"}, {"3", "5", "6", "9"}},
        {{"-2", "0.5", "3", "7.25"}, {"10", "4", "-1.5", "-12"}},
        {{"0.001", "0.002", "0.004"}, {"1e6", "3e6", "2e6"}},
    };
    Set forty;
    for (int k = 1; k <= 40; ++k) {
        // y is 3k plus a remainder from 0 to 6, so the points lie near a slope of 3 without
        // forming an exact line; k = 1 gives 3 + 17 mod 7 = 6.
        forty.x.push_back(std::to_string(k));
        forty.y.push_back(std::to_string(3 * k + (k * 17) % 7));
    }
    sets.push_back(forty);
    for (const Set& d : sets) {
        Enter(*this, d.x, d.y);
        const Reference r = Compute(d.x, d.y);
        // The least-squares line. In the first set the means are 3 and 4, sxx = 10 and sxy_c = 6,
        // so b = 0.6 and a = 4 - 0.6×3 = 2.2. The initializers run left to right, so bx must come
        // before a.
        const cpp_rational b = r.sxy_c / r.sxx, bx = b * r.mx, a = r.my - bx;
        // Both estimates use the second row: with x = 2 and y = 4 in the first set, x̂ = (4 - 2.2)
        // / 0.6 = 3 and ŷ = 2.2 + 0.6×2 = 3.4. Dividing by b requires data whose slope is not 0.
        const cpp_rational ya = Exact(d.y[1]) - a, xhat = ya / b, bx1 = b * Exact(d.x[1]),
                           yhat = a + bx1;
        // The expected texts are made before any key is pressed. r comes from its exact square
        // with the sign of sxy_c, so a single root is taken: for the first set r² = 36 / (10×6) =
        // 0.6.
        const struct
        {
            int page, digit;
            std::string want;
        } cases[] = {
            {0, 2, Shown(r.mx)},
            {0, 3, Shown(r.sxx / r.n, true)},
            {1, 1, Shown(r.my)},
            {1, 2, Shown(r.syy / r.n, true)},
            {1, 3, Shown(r.syy / (r.n - cpp_rational(1)), true)},
            {1, 4, Shown(r.sy)},
            {1, 5, Shown(r.sy2)},
            {1, 6, Shown(r.sxy)},
            {1, 7, Shown(a)},
            {1, 8, Shown(b)},
            {1, 9, ShownRoot(r.sxy_c * r.sxy_c / (r.sxx * r.syy), r.sxy_c < 0)},
        };
        for (const auto& c : cases) {
            if (c.want.empty())
                continue;
            EXPECT_EQ(Statistic(*this, c.page, c.digit), c.want)
                << d.x[0] << ".. (" << d.x.size() << " rows), page " << c.page << " OPTN "
                << c.digit;
        }
        // x̂( and ŷ( at the second row's y and x.
        for (const auto& [digit, arg, want] :
             {std::tuple<int, std::string, cpp_rational>{1, d.y[1], xhat}, {2, d.x[1], yhat}}) {
            const std::string w = Shown(want);
            if (w.empty())
                continue;
            // Two Downs reach the third page. Its entries bring their own opening bracket, and the
            // closing one is left out, which Equ accepts.
            ASSERT_TRUE(m.PressKeys("AC Optn Down Down " + std::to_string(digit) + " " +
                                    TypeKeys(arg) + " Equ"));
            EXPECT_EQ(Show().result, w) << d.x[0] << ".. OPTN page 3, " << digit;
        }
    }
}

TEST_F(Stat, PairedEditorAndPages)
{
    // After two x values the cursor is on row 3; Right keeps the row, two Ups reach row 1, and 5
    // becomes y1. Equ then moves down to y2, which has not been typed.
    Screen s = Keys("Menu 3 2 1 Equ 2 Equ Right Up Up 5 Equ");
    EXPECT_EQ(s.rows[0], "    x             y");
    EXPECT_EQ(s.rows[1], "1   1             5");
    EXPECT_EQ(s.rows[2], "2   2            >0") << "the new row's y is 0";
    EXPECT_EQ(s.second, "y2=0");
    s = Keys("Left");
    EXPECT_EQ(s.rows[2], "2  >2             0");
    EXPECT_EQ(s.second, "x2=2");
    // This stores 9 as y2, so the pairs are (1, 5) and (2, 9).
    s = Keys("Right 9 Equ AC Optn");
    EXPECT_EQ(s.rows[0], "1:n    2:x̄    3:σx");
    s = Keys("Down");
    EXPECT_EQ(s.rows[0], "1:ȳ    2:σy   3:sy");
    EXPECT_EQ(s.rows[1], "4:Σy   5:Σy²  6:Σxy");
    EXPECT_EQ(s.rows[2], "7:a    8:b    9:r");
    s = Keys("Down");
    EXPECT_EQ(s.rows[0], "1:x̂(   2:ŷ(");
    s = Keys("Down");
    EXPECT_EQ(s.rows[0], "1:x̂(   2:ŷ(") << "the last page";
    s = Keys("2 3 Equ");
    EXPECT_EQ(s.entry, "ŷ(3");
    EXPECT_EQ(s.result, "13") << "y = -3 + 4x";
    // The slope through the two points: (9 - 5) / (2 - 1) = 4.
    s = Keys("Optn Down 8 Equ");
    EXPECT_EQ(s.result, "4");
    // All x equal: no line.
    Keys("Menu 3 2 1 Equ 1 Equ Right Up Up 2 Equ 3 Equ AC");
    // Equal x values make sxx 0, and a, b and r all divide by it or by its root. The mean of y
    // does not, so it still reads (2 + 3) / 2 = 2.5 below.
    for (int digit : {7, 8, 9}) {
        Statistic(*this, 1, digit);
        EXPECT_EQ(Error(*this), "Math ERROR") << "equal x, page 2 OPTN " << digit;
    }
    EXPECT_EQ(Statistic(*this, 1, 1), "2.5");
}

// --- The editor --------------------------------------------------------------------

TEST_F(Stat, EditorRowsMoveAndDelete)
{
    // Below the heading there is room for three rows, so with the cursor on the new row 4 the
    // first row has scrolled off.
    Screen s = Keys("Menu 3 1 1 Dot 5 Equ 2 Equ Neg 3 Equ");
    EXPECT_EQ(s.rows[0], "    x");
    EXPECT_EQ(s.rows[1], "2   2");
    EXPECT_EQ(s.rows[2], "3   -3");
    EXPECT_EQ(s.rows[3], "4  >") << "the new row";
    EXPECT_EQ(s.second, "x4=");
    // The list scrolls only when the cursor would leave it: going up to row 2 keeps row 2 at the
    // top, and the next Up brings in row 1.
    s = Keys("Up Up");
    EXPECT_EQ(s.rows[1], "2  >2");
    EXPECT_EQ(s.second, "x2=2");
    s = Keys("Up");
    EXPECT_EQ(s.rows[1], "1  >1.5") << "the first row";
    s = Keys("Up");
    EXPECT_EQ(s.rows[1], "1  >1.5") << "no row above the first";
    // A cell takes an expression. The stored value in the second line stays 1.5 until Equ
    // evaluates the entry and writes 8.
    s = Keys("4 Mul 2");
    EXPECT_EQ(s.entry, "4×2") << "what is typed shows as an entry";
    EXPECT_EQ(s.second, "x1=1.5");
    s = Keys("Equ");
    EXPECT_EQ(s.rows[1], "1   8") << "stored, and down a row";
    EXPECT_EQ(s.rows[2], "2  >2");
    s = Keys("Del");
    EXPECT_EQ(s.rows[2], "2  >-3") << "the row deleted, the next moved up";
    EXPECT_EQ(s.rows[3], "3");
    s = Keys("AC Optn 5 Equ");
    EXPECT_EQ(s.result, "5") << "8 + (-3)";
    s = Keys("Optn 0");
    EXPECT_EQ(s.rows[0], "    x") << "OPTN 0: the editor";
    Keys("1 Div 0 Equ");
    EXPECT_EQ(Error(*this), "Math ERROR");
    // This AC only dismisses the error. Another one is needed to leave the editor for the
    // calculation line, where n shows that the failed entry added no row.
    s = Keys("AC");
    EXPECT_EQ(s.rows[0], "    x") << "AC: the editor again";
    EXPECT_EQ(Keys("AC Optn 1 Equ").result, "2") << "nothing stored";
}

// Forty rows fit; the data stay across ON and while Statistics is the mode.
TEST_F(Stat, FortyRowsKeptAcrossOn)
{
    ASSERT_TRUE(m.PressKeys("Menu 3 1"));
    // Equ on row 40 has no row to move to, so the cursor stays and the 41st value overwrites the
    // 40th.
    for (int k = 1; k <= 41; ++k)
        ASSERT_TRUE(m.PressKeys(TypeKeys(std::to_string(k)) + " Equ"));
    Screen s = Show();
    EXPECT_EQ(s.rows[3], "40 >41") << "the 41st value replaced the 40th";
    // ON restarts the firmware, so it must run until it waits for a key before the screen is read.
    m.On();
    ASSERT_TRUE(m.RunUntilWaiting());
    s = Show();
    EXPECT_EQ(s.mark, "STAT");
    EXPECT_EQ(s.rows[3], "40 >41") << "the editor after ON";
    EXPECT_EQ(Keys("AC Optn 1 Equ").result, "40");
    m.On();
    ASSERT_TRUE(m.RunUntilWaiting());
    EXPECT_EQ(Keys("AC Optn 5 Equ").result, "821") << "1 + .. + 39 + 41";
    // The data are 1 to 39 and 41, so the 20th and 21st values are 20 and 21.
    EXPECT_EQ(Keys("AC Optn 9 Equ").result, "20.5");
}

// Closing keeps them too; another mode takes their memory, so Statistics
// chosen again starts with none.
TEST(StatKept, TheDataSurviveClosingNotAnotherMode)
{
    // The memory file lives in a temporary folder that is removed with this object. Both calls of
    // PowerUp must name the same file, or there would be nothing to restore.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString memory = folder.filePath(QStringLiteral("memory.kv9m"));
    CalcMachine m;
    m.PowerUp(memory);
    ASSERT_TRUE(m.PressKeys("Menu 3 2 3 Equ 4 Equ Right Up Up 5 Equ 6 Equ AC"));
    m.PowerOff();
    m.PowerUp(memory);
    ASSERT_TRUE(m.PressKeys("Optn Down 6 Equ"));
    EXPECT_EQ(ReadScreen(m).result, "39") << "3×5 + 4×6 after closing";
    ASSERT_TRUE(m.PressKeys("Optn 0"));
    EXPECT_EQ(ReadScreen(m).rows[1], "1   3             5");
    // Mode 4 is really used, with an entry and three numbers, before Statistics is chosen again
    // and n is read.
    ASSERT_TRUE(m.PressKeys("Menu 4 VarX Equ 1 Equ 3 Equ 1 Equ AC Menu 3 1 AC Optn 1 Equ"));
    EXPECT_EQ(ReadScreen(m).result, "0");
    m.PowerOff();
}

// The slowest statistics over 40 rows, and the editor's keys.
TEST_F(Stat, KeyEventsWithinTheirBudget)
{
    ASSERT_TRUE(m.PressKeys("Menu 3 1"));
    // The remainder is taken before the sum, and 7919 is 39 modulo 40, so the values fall from
    // 1000000039 to 1000000000: forty different ten-digit numbers in descending order.
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(m.PressKeys(TypeKeys(std::to_string(1000000000 + k * 7919 % 40)) + " Equ"));
    struct Case
    {
        const char* before;
        const char* key;
        long long budget;
    };
    // The cases share one machine and depend on their order: the first three act in the editor,
    // and the AC of the fourth leaves it for the calculation line.
    const Case cases[] = {
        {"Up", "1 Equ", 200000},       {"", "Up", 200000},
        {"", "Del", 200000},           {"AC", "Optn", 200000},
        {"Optn 3", "Equ", 2000000},    {"AC Optn 4", "Equ", 2000000},
        {"AC Optn 9", "Equ", 2000000}, {"AC Optn 7", "Equ", 2000000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m.PressKeys(c.before));
        // Resetting after the preparing keys keeps their cost out of the figure compared with the
        // budget.
        m.ResetEventCount();
        ASSERT_TRUE(m.PressKeys(c.key));
        std::printf("statistics, 40 rows: %s [%s]: %lld instructions\n", c.before, c.key,
                    static_cast<long long>(m.LastEvent()));
        EXPECT_LE(m.LastEvent(), c.budget) << c.before << " " << c.key;
    }
    // The median's slowest data: its two middle values in the last rows.
    ASSERT_TRUE(m.PressKeys("AC Menu 3 1"));
    // Typed in order these are 1 to 19, 22 to 40, then 20 and 21, so together they are 1 to 40
    // with the two middle values last, and the median is 20.5.
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(m.PressKeys(TypeKeys(std::to_string(k <= 19   ? k
                                                        : k <= 38 ? k + 2
                                                                  : k - 19)) +
                                " Equ"));
    ASSERT_TRUE(m.PressKeys("AC Optn 9"));
    m.ResetEventCount();
    EXPECT_EQ(Keys("Equ").result, "20.5");
    std::printf("statistics, 40 rows, the median's slowest: %lld instructions\n",
                static_cast<long long>(m.LastEvent()));
    EXPECT_LE(m.LastEvent(), 2000000);
    // The slowest of all: r and x̂( of 40 paired rows.
    ASSERT_TRUE(m.PressKeys("AC Menu 3 2"));
    // The x values run 39, 38, .. 1, 0, each once.
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(m.PressKeys(TypeKeys(std::to_string(k * 7919 % 40)) + " Equ"));
    ASSERT_TRUE(m.PressKeys("Right"));
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(m.PressKeys(std::string(k == 1 ? "" : "Up ") + TypeKeys(std::to_string(k)) +
                                " Equ Up"));
    // Everything up to the final Equ is typed unmeasured, so the count covers the evaluation. The
    // result is not compared here, only that no fault was recorded and the budget holds.
    for (const char* before : {"AC Optn Down 9", "AC Optn Down Down 1 5"}) {
        ASSERT_TRUE(m.PressKeys(before));
        m.ResetEventCount();
        ASSERT_TRUE(m.PressKeys("Equ"));
        std::printf("statistics, 40 paired rows: %s [Equ]: %lld instructions\n", before,
                    static_cast<long long>(m.LastEvent()));
        EXPECT_EQ(Show().faults.size(), 0u);
        EXPECT_LE(m.LastEvent(), 2000000) << before;
    }
}

} // namespace
} // namespace fwcalc
