// The modes of MENU as a user reaches them with the keys: the list, the
// mode's mark and how long it lasts, and the Equation mode's prompts and
// solutions, checked against MPFR at 256 bits rounded to the shown digits
// here, independently of the firmware.
#include "CalcTest.h"
#include "NormText.h"

#include <gtest/gtest.h>
#include <mpc.h>
#include <mpfr.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fwcalc {
namespace {

using Modes = CalcTest;

// --- The list and the mode's mark ---------------------------------------------

TEST_F(Modes, MenuListsTheModesAndAcLeavesIt)
{
    Screen s = Keys("Menu");
    EXPECT_EQ(s.rows[0], "1:Calculate  2:Complex");
    EXPECT_EQ(s.rows[1], "3:Statistics 4:Table");
    EXPECT_EQ(s.rows[2], "5:Equation");
    s = Keys("7 AC");
    EXPECT_EQ(s.entry, "") << "a digit beyond the list waits on, AC leaves";
    EXPECT_EQ(s.mark, "");
    s = Keys("1 Add 2 Equ");
    EXPECT_EQ(s.result, "3") << "still Calculate";
}

// Each mode's sign while it is active, and Calculate has none.
TEST_F(Modes, EachModeShowsItsMark)
{
    struct Case
    {
        const char* keys;
        bool cmplx;
        const char* mark;
    };
    const Case cases[] = {
        {"Menu 2", true, ""},     {"Menu 3", false, "STAT"}, {"Menu 4", false, "TABLE"},
        {"Menu 5", false, "EQN"}, {"Menu 1", false, ""},
    };
    for (const Case& c : cases) {
        const Screen s = Keys(c.keys);
        EXPECT_EQ(s.cmplx, c.cmplx) << c.keys;
        EXPECT_EQ(s.mark, c.mark) << c.keys;
    }
}

// Choosing a mode empties the entry and the result but keeps the
// variables, Ans and M.
TEST_F(Modes, EnteringAModeClearsTheEntryNotTheVariables)
{
    Keys("7 Shift RCL Neg 5 M+ 1 Add");
    Screen s = Keys("Menu 3 1 AC"); // (the single-variable data, then the calculation line)
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(s.result, "");
    EXPECT_TRUE(s.memory);
    s = Keys("Alpha Neg Add Alpha M+ Equ");
    EXPECT_EQ(s.result, "12") << "A and M kept";
    EXPECT_EQ(s.mark, "STAT") << "the mark stays over a result";
}

TEST_F(Modes, TheModeSurvivesOnAndClrAllEndsIt)
{
    Keys("Menu 3");
    m.On();
    ASSERT_TRUE(m.RunUntilWaiting());
    Screen s = Show();
    EXPECT_EQ(s.mark, "STAT");
    Keys("Menu 2");
    m.On();
    ASSERT_TRUE(m.RunUntilWaiting());
    EXPECT_TRUE(Show().cmplx);
    s = Keys("Shift 9 1 Equ");
    EXPECT_TRUE(s.cmplx) << "CLR 1 (setup) keeps the mode";
    s = Keys("Shift 9 3 Equ");
    EXPECT_FALSE(s.cmplx) << "CLR 3 (all): Calculate";
    EXPECT_EQ(s.mark, "");
    m.On();
    ASSERT_TRUE(m.RunUntilWaiting());
    EXPECT_FALSE(Show().cmplx);
    // CLR from an Equation prompt and from Table's f(x); cancelled, the
    // prompt stays.
    s = Keys("Menu 5 1 Shift 9 3 AC");
    EXPECT_EQ(s.second, "a=0");
    EXPECT_EQ(s.mark, "EQN");
    for (const char* keys : {"Shift 9 3 Equ", "Menu 4 VarX Shift 9 3 Equ"}) {
        s = Keys(keys);
        EXPECT_EQ(s.mark, "") << keys;
        EXPECT_EQ(Keys("1 Add 1 Equ").result, "2") << keys << ": Calculate";
        Keys("AC");
    }
}

TEST(ModesKept, TheModeSurvivesClosing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString memory = folder.filePath(QStringLiteral("memory.kv9m"));
    CalcMachine m;
    m.PowerUp(memory);
    ASSERT_TRUE(m.PressKeys("Menu 5"));
    m.PowerOff();
    m.PowerUp(memory);
    Screen s = ReadScreen(m);
    EXPECT_EQ(s.mark, "EQN");
    EXPECT_EQ(s.rows[2], "3:anx+bny=cn") << "the list of equations";
    ASSERT_TRUE(m.PressKeys("Menu 4"));
    m.PowerOff();
    m.PowerUp(memory);
    EXPECT_EQ(ReadScreen(m).mark, "TABLE");
    m.PowerOff();
}

// --- Equation ---------------------------------------------------------------------

struct Mp
{
    mpfr_t v;
    Mp() { mpfr_init2(v, 256); }
    explicit Mp(const std::string& text)
    {
        mpfr_init2(v, 256);
        mpfr_set_str(v, text.c_str(), 10, MPFR_RNDN);
    }
    ~Mp() { mpfr_clear(v); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
};

// The keys that type a number: "-1.5e-20" gives "Neg 1 Dot 5 x10 Neg 2 0".
std::string NumberKeys(const std::string& text)
{
    std::string keys;
    for (char c : text) {
        const std::string k = c == '.'   ? "Dot"
                              : c == '-' ? "Neg"
                              : c == 'e' ? "x10"
                                         : std::string(1, c);
        keys += (keys.empty() ? "" : " ") + k;
    }
    return keys;
}

// What one solution shows: its name on the first row, the real part in
// large digits, and "Im=" with the imaginary part above them, if any.
struct Shown
{
    std::string name, result, second;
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

// A complex root with the texts re and im of its parts: a+bi on the result
// line (bi alone when a is 0; i for 1i) when both parts show in fixed
// notation and fit its 192 columns, else a in large digits and "Im=" b
// above.
Shown ComplexRoot(const std::string& name, const std::string& re, const std::string& im)
{
    std::string joined = re == "0" ? "" : re;
    if (!joined.empty() && im[0] != '-')
        joined += "+";
    joined += (im == "1" ? "" : im == "-1" ? "-" : im) + "i";
    const bool fixed =
        re.find(" x10 ") == std::string::npos && im.find(" x10 ") == std::string::npos;
    if (fixed && LineWidth(joined) <= 192)
        return {name, joined, ""};
    // The line above writes an exponent as ᴇ, its minus raised.
    std::string above = im;
    const size_t e = above.find(" x10 ");
    if (e != std::string::npos) {
        std::string exp = above.substr(e + 5);
        if (exp[0] == '-')
            exp = "⁻" + exp.substr(1);
        above = above.substr(0, e) + "ᴇ" + exp;
    }
    return {name, re, "Im=" + above};
}

std::string Text(const mpfr_t v, bool* nearTie)
{
    bool tie = false;
    const std::string t = NormText(v, &tie);
    *nearTie = *nearTie || tie;
    return t;
}

// The solutions of a x² + b x + c = 0: real ones in descending order, then
// complex ones with the positive imaginary part first.
std::vector<Shown> Quadratic(const std::array<std::string, 3>& k, bool* nearTie)
{
    Mp a(k[0]), b(k[1]), c(k[2]), d, t, s, re, im, x1, x2;
    mpfr_sqr(d.v, b.v, MPFR_RNDN);
    mpfr_mul(t.v, a.v, c.v, MPFR_RNDN);
    mpfr_mul_ui(t.v, t.v, 4, MPFR_RNDN);
    mpfr_sub(d.v, d.v, t.v, MPFR_RNDN);
    mpfr_mul_ui(t.v, a.v, 2, MPFR_RNDN); // 2a
    if (mpfr_sgn(d.v) >= 0) {
        mpfr_sqrt(s.v, d.v, MPFR_RNDN);
        mpfr_sub(x1.v, s.v, b.v, MPFR_RNDN);
        mpfr_div(x1.v, x1.v, t.v, MPFR_RNDN);
        mpfr_neg(x2.v, b.v, MPFR_RNDN);
        mpfr_sub(x2.v, x2.v, s.v, MPFR_RNDN);
        mpfr_div(x2.v, x2.v, t.v, MPFR_RNDN);
        if (mpfr_less_p(x1.v, x2.v))
            mpfr_swap(x1.v, x2.v);
        return {{"x1=", Text(x1.v, nearTie), ""}, {"x2=", Text(x2.v, nearTie), ""}};
    }
    mpfr_neg(re.v, b.v, MPFR_RNDN);
    mpfr_div(re.v, re.v, t.v, MPFR_RNDN);
    mpfr_neg(d.v, d.v, MPFR_RNDN);
    mpfr_sqrt(im.v, d.v, MPFR_RNDN);
    mpfr_div(im.v, im.v, t.v, MPFR_RNDN);
    mpfr_abs(im.v, im.v, MPFR_RNDN);
    const std::string r = Text(re.v, nearTie), i = Text(im.v, nearTie);
    return {ComplexRoot("x1=", r, i), ComplexRoot("x2=", r, "-" + i)};
}

// The roots of a x³ + b x² + c x + d by the Durand-Kerner iteration in
// MPC at 256 bits: real ones in descending order, then the complex pair.
std::vector<Shown> Cubic(const std::array<std::string, 4>& k, bool* nearTie)
{
    const mpfr_prec_t prec = 256;
    Mp c[4];
    for (int i = 0; i < 4; ++i)
        mpfr_set_str(c[i].v, k[size_t(i)].c_str(), 10, MPFR_RNDN);
    for (int i = 1; i < 4; ++i)
        mpfr_div(c[i].v, c[i].v, c[0].v, MPFR_RNDN);
    mpc_t z[3], t, u, num, den;
    for (auto* v : {&t, &u, &num, &den})
        mpc_init2(*v, prec);
    for (int i = 0; i < 3; ++i) {
        mpc_init2(z[i], prec);
        mpc_set_d_d(z[i], 0.4, 0.9, MPC_RNDNN);
        mpc_pow_ui(z[i], z[i], static_cast<unsigned long>(i), MPC_RNDNN);
    }
    for (int iter = 0; iter < 500; ++iter)
        for (int i = 0; i < 3; ++i) {
            // num = p(z_i), den = prod (z_i - z_j)
            mpc_set_ui(num, 1, MPC_RNDNN);
            for (int j = 1; j < 4; ++j) {
                mpc_mul(num, num, z[i], MPC_RNDNN);
                mpc_add_fr(num, num, c[j].v, MPC_RNDNN);
            }
            mpc_set_ui(den, 1, MPC_RNDNN);
            for (int j = 0; j < 3; ++j)
                if (j != i) {
                    mpc_sub(t, z[i], z[j], MPC_RNDNN);
                    mpc_mul(den, den, t, MPC_RNDNN);
                }
            mpc_div(t, num, den, MPC_RNDNN);
            mpc_sub(z[i], z[i], t, MPC_RNDNN);
        }
    struct Root
    {
        std::string re, im;
        bool real;
        double order;
    };
    std::vector<Root> roots;
    Mp scale, a;
    for (int i = 0; i < 3; ++i) {
        mpc_abs(a.v, z[i], MPFR_RNDN);
        mpfr_max(scale.v, scale.v, a.v, MPFR_RNDN);
    }
    // A part below 1e-30 of the largest root (or of 1) is the iteration's
    // residue of a 0 (at a double root it converges only to half the bits).
    Mp lim;
    mpfr_set_ui(lim.v, 1, MPFR_RNDN);
    mpfr_max(lim.v, lim.v, scale.v, MPFR_RNDN);
    mpfr_mul_d(lim.v, lim.v, 1e-30, MPFR_RNDN);
    for (int i = 0; i < 3; ++i) {
        for (mpfr_ptr part : {mpc_realref(z[i]), mpc_imagref(z[i])})
            if (mpfr_cmpabs(part, lim.v) <= 0)
                mpfr_set_ui(part, 0, MPFR_RNDN);
        const bool real = mpfr_zero_p(mpc_imagref(z[i]));
        roots.push_back({Text(mpc_realref(z[i]), nearTie),
                         real ? "" : Text(mpc_imagref(z[i]), nearTie), real,
                         mpfr_get_d(mpc_realref(z[i]), MPFR_RNDN)});
    }
    for (int i = 0; i < 3; ++i)
        mpc_clear(z[i]);
    for (auto* v : {&t, &u, &num, &den})
        mpc_clear(*v);
    std::stable_sort(roots.begin(), roots.end(), [](const Root& x, const Root& y) {
        if (x.real != y.real)
            return x.real;
        if (x.real)
            return x.order > y.order;
        return x.im[0] != '-' && y.im[0] == '-';
    });
    std::vector<Shown> out;
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = "x" + std::to_string(i + 1) + "=";
        out.push_back(roots[i].real ? Shown{name, roots[i].re, ""}
                                    : ComplexRoot(name, roots[i].re, roots[i].im));
    }
    return out;
}

// The solution of the n x n system whose rows are (coefficients, right
// side), by Cramer's rule in 256 bits; empty when the determinant is 0.
std::vector<Shown> Linear(int n, const std::vector<std::string>& k, bool* nearTie)
{
    std::vector<std::unique_ptr<Mp>> m;
    for (const std::string& s : k)
        m.push_back(std::make_unique<Mp>(s));
    auto at = [&](int i, int j) -> mpfr_t& { return m[size_t(i * (n + 1) + j)]->v; };
    // Determinant of the matrix with column `replace` by the right side.
    auto determinant = [&](int replace, mpfr_t out) {
        auto e = [&](int i, int j) -> mpfr_t& { return at(i, j == replace ? n : j); };
        Mp t, u;
        if (n == 2) {
            mpfr_mul(t.v, e(0, 0), e(1, 1), MPFR_RNDN);
            mpfr_mul(u.v, e(0, 1), e(1, 0), MPFR_RNDN);
            mpfr_sub(out, t.v, u.v, MPFR_RNDN);
            return;
        }
        mpfr_set_ui(out, 0, MPFR_RNDN);
        for (int j = 0; j < 3; ++j) {
            mpfr_mul(t.v, e(1, (j + 1) % 3), e(2, (j + 2) % 3), MPFR_RNDN);
            mpfr_mul(u.v, e(1, (j + 2) % 3), e(2, (j + 1) % 3), MPFR_RNDN);
            mpfr_sub(t.v, t.v, u.v, MPFR_RNDN);
            mpfr_mul(t.v, t.v, e(0, j), MPFR_RNDN);
            mpfr_add(out, out, t.v, MPFR_RNDN);
        }
    };
    Mp d;
    determinant(-1, d.v);
    if (mpfr_zero_p(d.v))
        return {};
    std::vector<Shown> out;
    for (int j = 0; j < n; ++j) {
        Mp x;
        determinant(j, x.v);
        mpfr_div(x.v, x.v, d.v, MPFR_RNDN);
        out.push_back({std::string(1, char('x' + j)) + "=", Text(x.v, nearTie), ""});
    }
    return out;
}

class Equation : public CalcTest
{
protected:
    // Chooses equation `kind` and types the coefficients, each with =.
    void Enter(int kind, const std::vector<std::string>& k)
    {
        std::string keys = "Menu 5 " + std::to_string(kind);
        for (const std::string& c : k)
            keys += " " + NumberKeys(c) + " Equ";
        m.ResetEventCount();
        Keys(keys);
        EXPECT_LE(m.LongestEvent(), 200000) << keys;
        longest_ = std::max(longest_, m.LongestEvent());
    }
    void TearDown() override
    {
        if (longest_ > 0)
            std::printf("the longest key event: %lld instructions\n",
                        static_cast<long long>(longest_));
    }
    int64_t longest_ = 0;
    // The solutions shown one after the other with =, then the first
    // prompt again.
    void Expect(const std::vector<Shown>& want, const std::string& what)
    {
        for (size_t i = 0; i < want.size(); ++i) {
            const Screen s = Show();
            EXPECT_EQ(s.rows[0], want[i].name) << what;
            EXPECT_EQ(s.result, want[i].result) << what << " " << want[i].name;
            EXPECT_EQ(s.second, want[i].second) << what << " " << want[i].name;
            EXPECT_EQ(s.mark, "EQN") << what;
            m.ResetEventCount();
            Keys("Equ");
            EXPECT_LE(m.LongestEvent(), 200000) << what;
        }
        const std::string first = want[0].name == "x=" ? "a1=" : "a=";
        EXPECT_EQ(Show().second.substr(0, first.size()), first)
            << what << ": back at the first prompt";
    }
};

// The keys of the examples: a prompt for each coefficient with its value,
// then the roots.
TEST_F(Equation, QuadraticPromptsAndRoots)
{
    Screen s = Keys("Menu 5");
    EXPECT_EQ(s.rows[0], "1:ax²+bx+c=0");
    s = Keys("1");
    EXPECT_EQ(s.second, "a=0");
    EXPECT_EQ(s.entry, "");
    s = Keys("1 Equ");
    EXPECT_EQ(s.second, "b=0");
    s = Keys("Neg 3");
    EXPECT_EQ(s.entry, "⁻3");
    EXPECT_EQ(s.second, "b=0");
    s = Keys("Equ");
    EXPECT_EQ(s.second, "c=0");
    s = Keys("2 Equ");
    EXPECT_EQ(s.rows[0], "x1=");
    EXPECT_EQ(s.result, "2");
    s = Keys("Equ");
    EXPECT_EQ(s.rows[0], "x2=");
    EXPECT_EQ(s.result, "1");
    // Back to the prompts with the values kept; = alone keeps them.
    s = Keys("Equ");
    EXPECT_EQ(s.second, "a=1");
    s = Keys("Equ Equ");
    EXPECT_EQ(s.second, "c=2");
    s = Keys("3 Mul 4 Equ");
    EXPECT_EQ(s.rows[0], "x1=") << "an expression sets the coefficient: x² - 3x + 12";
    EXPECT_EQ(s.result, "1.5+3.122498999i");
    EXPECT_EQ(s.second, "");
}

// A complex root on the result line as a+bi when it fits, else its real
// part with "Im=" above; the roots as written out by hand.
TEST_F(Equation, ComplexRootsOnTheResultLine)
{
    struct Case
    {
        int kind;
        std::vector<std::string> k;
        std::vector<Shown> want;
    };
    const std::vector<Case> cases = {
        {1, {"1", "0", "1"}, {{"x1=", "i", ""}, {"x2=", "-i", ""}}},
        {1, {"1", "2", "5"}, {{"x1=", "-1+2i", ""}, {"x2=", "-1-2i", ""}}},
        {1, {"1", "0", "4"}, {{"x1=", "2i", ""}, {"x2=", "-2i", ""}}},
        {1,
         {"3", "1", "1"},
         {{"x1=", "-0.1666666667", "Im=0.5527707984"},
          {"x2=", "-0.1666666667", "Im=-0.5527707984"}}},
        {2,
         {"1", "0", "0", "-8"},
         {{"x1=", "2", ""}, {"x2=", "-1+1.732050808i", ""}, {"x3=", "-1-1.732050808i", ""}}},
        {2,
         {"1", "0", "0", "-2"},
         {{"x1=", "1.25992105", ""},
          {"x2=", "-0.6299605249", "Im=1.091123636"},
          {"x3=", "-0.6299605249", "Im=-1.091123636"}}},
    };
    for (const Case& c : cases) {
        Enter(c.kind, c.k);
        Expect(c.want, "equation " + std::to_string(c.kind) + " " + c.k[0] + " " + c.k[1] + "...");
        Keys("Menu 1");
    }
}

TEST_F(Equation, PolynomialRootsAgainstMpfr)
{
    const std::vector<std::array<std::string, 3>> quadratics = {
        {"1", "-3", "2"},
        {"2", "0", "-8"},
        {"1", "2", "1"},
        {"1", "0", "1"},
        {"1", "2", "5"},
        {"-3", "7", "11"},
        {"1", "-1", "-1"},
        {"0.5", "3.25", "-7"},
        {"1", "1e8", "1"},
        {"1e-5", "1", "1"},
        {"4", "-4", "1"},
        {"2", "3", "4"},
        {"-1", "0", "-9"},
        {"1", "0", "0"},
        {"3", "0", "0"},
        {"1e50", "1e50", "-2e50"},
        {"1.5e-30", "2e-30", "-7e-30"},
        {"3", "1", "1"},    // a+bi wider than the line: "Im=" above
        {"1", "0", "1e30"}, // an exponent: "Im=" above
        {"1", "-1e8", "1e20"},
    };
    for (const auto& q : quadratics) {
        bool nearTie = false;
        const std::vector<Shown> want = Quadratic(q, &nearTie);
        if (nearTie)
            continue;
        Enter(1, {q[0], q[1], q[2]});
        Expect(want, q[0] + "x²+" + q[1] + "x+" + q[2]);
        Keys("Menu 1");
    }
}

TEST_F(Equation, CubicRootsAgainstMpc)
{
    const std::vector<std::array<std::string, 4>> cubics = {
        {"1", "-6", "11", "-6"},    {"1", "0", "0", "-1"},   {"1", "0", "0", "-8"},
        {"2", "-4", "-22", "24"},   {"1", "0", "-2", "0"},   {"1", "10", "-3", "7"},
        {"1", "-1", "1", "-1"},     {"3", "0", "5", "1"},    {"-1", "2", "7", "-3.5"},
        {"1", "0", "0", "0"},       {"1", "1e3", "1", "-1"}, {"0.5", "-0.25", "2", "9"},
        {"1", "-3", "3", "-1.001"}, {"4", "0", "-3", "-1"},  {"1e-10", "1", "1", "1e-3"},
        {"1", "0", "0", "-1e6"},    {"1", "0", "0", "1e-9"}, {"1e-6", "0", "0", "-1e20"},
        {"1", "-1e4", "1", "-1e4"}, {"1", "0", "0", "-2"},   {"1", "0", "0", "1e30"},
    };
    for (const auto& q : cubics) {
        bool nearTie = false;
        const std::vector<Shown> want = Cubic(q, &nearTie);
        if (nearTie)
            continue;
        Enter(2, {q[0], q[1], q[2], q[3]});
        Expect(want, q[0] + "x³+" + q[1] + "x²+" + q[2] + "x+" + q[3]);
        Keys("Menu 1");
    }
}

TEST_F(Equation, LinearSystemsAgainstMpfr)
{
    const std::vector<std::vector<std::string>> systems = {
        {"1", "1", "3", "1", "-1", "1"},
        {"2", "3", "8", "4", "-1", "2"},
        {"0", "1", "5", "1", "0", "7"},
        {"1e-20", "1", "1", "1", "1", "2"},
        {"3.5", "-2.25", "1e10", "0.001", "4", "-7"},
        {"1", "1", "1", "6", "0", "2", "5", "-4", "2", "5", "-1", "27"},
        {"2", "1", "-1", "8", "-3", "-1", "2", "-11", "-2", "1", "2", "-3"},
        {"0", "0", "1", "3", "0", "1", "0", "2", "1", "0", "0", "1"},
        {"1", "2", "3", "1", "4", "5", "6", "2", "7", "8", "10", "3"},
    };
    for (const auto& k : systems) {
        const int n = k.size() == 6 ? 2 : 3;
        bool nearTie = false;
        const std::vector<Shown> want = Linear(n, k, &nearTie);
        ASSERT_FALSE(want.empty());
        if (nearTie)
            continue;
        Enter(n + 1, k);
        Expect(want, "system " + k[0] + " " + k[1] + " " + k[2] + "...");
        Keys("Menu 1");
    }
}

// Random well-conditioned quadratics, cubics and 3 x 3 systems with
// decimal coefficients (a fixed seed).
TEST_F(Equation, RandomTableAgainstMpfr)
{
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> digits(-999, 999);
    auto number = [&] {
        int v = 0;
        while (v == 0)
            v = digits(rng);
        return (v < 0 ? "-" : "") + std::to_string(std::abs(v) / 10) + "." +
               std::to_string(std::abs(v) % 10);
    };
    for (int t = 0; t < 12; ++t) {
        const std::array<std::string, 3> q = {number(), number(), number()};
        bool nearTie = false;
        const std::vector<Shown> want = Quadratic(q, &nearTie);
        if (nearTie)
            continue;
        Enter(1, {q[0], q[1], q[2]});
        Expect(want, "random quadratic " + q[0] + " " + q[1] + " " + q[2]);
        Keys("Menu 1");
    }
    for (int t = 0; t < 12; ++t) {
        const std::array<std::string, 4> q = {number(), number(), number(), number()};
        bool nearTie = false;
        const std::vector<Shown> want = Cubic(q, &nearTie);
        if (nearTie)
            continue;
        Enter(2, {q[0], q[1], q[2], q[3]});
        Expect(want, "random cubic " + q[0] + " " + q[1] + " " + q[2] + " " + q[3]);
        Keys("Menu 1");
    }
    for (int t = 0; t < 8; ++t) {
        std::vector<std::string> k;
        for (int i = 0; i < 12; ++i)
            k.push_back(number());
        bool nearTie = false;
        const std::vector<Shown> want = Linear(3, k, &nearTie);
        if (want.empty() || nearTie)
            continue;
        Enter(4, k);
        Expect(want, "random system " + k[0] + " " + k[1]);
        Keys("Menu 1");
    }
}

// Systems without a unique solution, a polynomial without its leading
// term, a coefficient's error, and AC back to the prompts.
TEST_F(Equation, MessagesAndErrors)
{
    struct Case
    {
        const char* keys;
        const char* row1; // the message on the second row
    };
    const Case cases[] = {
        {"Menu 5 3 1 Equ 1 Equ 1 Equ 1 Equ 1 Equ 2 Equ", "No Solution"},
        {"Menu 5 3 1 Equ 1 Equ 1 Equ 2 Equ 2 Equ 2 Equ", "Infinite Solutions"},
        {"Menu 5 3 Equ Equ Equ Equ Equ Equ", "Infinite Solutions"},
        {"Menu 5 3 Equ Equ 1 Equ Equ Equ Equ", "No Solution"},
        {"Menu 5 4 1 Equ 2 Equ 3 Equ 1 Equ 4 Equ 5 Equ 6 Equ 2 Equ 7 Equ 8 Equ 9 Equ 3 Equ",
         "Infinite Solutions"},
        {"Menu 5 4 1 Equ 2 Equ 3 Equ 1 Equ 4 Equ 5 Equ 6 Equ 2 Equ 7 Equ 8 Equ 9 Equ 4 Equ",
         "No Solution"},
        {"Menu 5 4 1 Equ 1 Equ 1 Equ 1 Equ 2 Equ 2 Equ 2 Equ 2 Equ 3 Equ 3 Equ 3 Equ 3 Equ",
         "Infinite Solutions"},
        {"Menu 5 1 0 Equ 1 Equ 1 Equ", "Math ERROR"},
        {"Menu 5 1 1 Div 0 Equ", "Math ERROR"},
        {"Menu 5 1 1 Add Equ", "Syntax ERROR"},
        {"Menu 5 1 1 x10 Neg 5 0 Equ 1 x10 5 0 Equ 1 Equ", "Math ERROR"}, // x1 = -1e100
    };
    for (const Case& c : cases) {
        Screen s = Keys(c.keys);
        const size_t at = s.rows[1].find_first_not_of(' ');
        EXPECT_EQ(at == std::string::npos ? "" : s.rows[1].substr(at), c.row1) << c.keys;
        EXPECT_EQ(s.result, "") << c.keys;
        s = Keys("AC");
        EXPECT_EQ(s.second.substr(0, 1), "a") << c.keys << ": AC goes back to a prompt";
        EXPECT_EQ(s.entry, "") << c.keys;
        Keys("Menu 1");
    }
}

// --- Table ------------------------------------------------------------------------

using Table = CalcTest;

// The rows of a table as shown, scrolled through with ▼: "x f(x)" pairs.
std::vector<std::string> Rows(CalcTest& t, const Screen& first, int count)
{
    auto pair = [](const std::string& row) {
        const size_t gap = row.find("  ");
        if (gap == std::string::npos)
            return row;
        return row.substr(0, gap) + " " + row.substr(row.find_first_not_of(' ', gap));
    };
    std::vector<std::string> out;
    Screen s = first;
    EXPECT_EQ(s.rows[0], "x               f(x)");
    for (int r = 1; r <= 3 && int(out.size()) < count; ++r)
        out.push_back(pair(s.rows[r]));
    while (int(out.size()) < count) {
        t.Machine().PressKeys("Down");
        s = ReadScreen(t.Machine());
        out.push_back(pair(s.rows[3]));
    }
    return out;
}

TEST_F(Table, ExampleAndScrolling)
{
    Screen s = Keys("Menu 4 VarX PowX2");
    EXPECT_EQ(s.mark, "TABLE");
    EXPECT_EQ(s.entry, "X²");
    s = Keys("Equ");
    EXPECT_EQ(s.second, "Start?");
    EXPECT_EQ(s.result, "1");
    s = Keys("1 Equ");
    EXPECT_EQ(s.second, "End?");
    s = Keys("5 Equ");
    EXPECT_EQ(s.second, "Step?");
    s = Keys("1 Equ");
    EXPECT_EQ(Rows(*this, s, 5), (std::vector<std::string>{"1 1", "2 4", "3 9", "4 16", "5 25"}));
    s = Keys("Down");
    EXPECT_EQ(s.rows[3].substr(0, 1), "5") << "the last row stays at the bottom";
    s = Keys("Up Up Up");
    EXPECT_EQ(s.rows[1].substr(0, 1), "1");
    s = Keys("Up");
    EXPECT_EQ(s.rows[1].substr(0, 1), "1") << "the first row stays at the top";
    s = Keys("AC");
    EXPECT_EQ(s.entry, "X²") << "AC: f(x) again";
    EXPECT_EQ(s.result, "");
    s = Keys("Equ");
    EXPECT_EQ(s.result, "1") << "Start kept";
}

TEST_F(Table, RowsOfTextbookFunctions)
{
    struct Case
    {
        const char* fx;    // the keys of f(x)
        const char* start; // keys of Start, End, Step
        const char* end;
        const char* step;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"2 Mul VarX Add 1", "0", "Neg 2", "Neg 1", {"0 1", "-1 -1", "-2 -3"}},
        {"Sqrt VarX",
         "0",
         "1",
         "0 Dot 2 5",
         {"0 0", "0.25 0.5", "0.5 0.7071067812", "0.75 0.8660254038", "1 1"}},
        {"1 Div VarX", "Neg 1", "1", "1", {"-1 -1", "0 ERROR", "1 1"}},
        {"VarX PowXY 3",
         "1 x10 3 3",
         "3 x10 3 3",
         "1 x10 3 3",
         {"1ᴇ33 1ᴇ99", "2ᴇ33 8ᴇ99", "3ᴇ33 ERROR"}},
        {"VarX PowX2 Sub 2",
         "1 Dot 4",
         "1 Dot 4 2",
         "0 Dot 0 1",
         {"1.4 -0.04", "1.41 -0.0119", "1.42 0.0164"}},
        {"VarX", "0", "2 9", "1", {}},
        {"VarX", "0", "0 Dot 3", "0 Dot 1", {"0 0", "0.1 0.1", "0.2 0.2", "0.3 0.3"}},
    };
    for (const Case& c : cases) {
        Keys("Menu 4");
        Keys(c.fx);
        m.ResetEventCount();
        Screen s =
            Keys(std::string("Equ ") + c.start + " Equ " + c.end + " Equ " + c.step + " Equ");
        EXPECT_LE(m.LongestEvent(), 200000) << c.fx;
        if (c.rows.empty()) {
            EXPECT_EQ(s.rows[0], "x               f(x)") << c.fx << ": 30 rows";
            Keys("Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
                 "Down "
                 "Down Down Down Down Down Down Down Down Down Down Down Down Down");
            EXPECT_EQ(Show().rows[3], "29              29") << c.fx;
        } else {
            EXPECT_EQ(Rows(*this, s, int(c.rows.size())), c.rows) << c.fx;
        }
        Keys("AC");
    }
}

TEST_F(Table, RangeErrors)
{
    const char* cases[] = {
        "Menu 4 VarX Equ 0 Equ 3 0 Equ 1 Equ",   // 31 rows
        "Menu 4 VarX Equ 0 Equ 1 Equ 0 Equ",     // a step of 0
        "Menu 4 VarX Equ 0 Equ 1 Equ Neg 1 Equ", // away from End
    };
    for (const char* keys : cases) {
        Screen s = Keys(keys);
        EXPECT_EQ(s.rows[1], "           Math ERROR") << keys;
        EXPECT_EQ(s.rows[2], "             Range") << keys;
        s = Keys("AC");
        EXPECT_EQ(s.entry, "X") << keys << ": back to f(x)";
    }
    // A prompt's own error, and AC at a prompt.
    Screen s = Keys("Equ 1 Div 0 Equ");
    EXPECT_EQ(s.rows[1].substr(s.rows[1].find_first_not_of(' ')), "Math ERROR");
    s = Keys("AC");
    EXPECT_EQ(s.second, "Start?");
    s = Keys("AC");
    EXPECT_EQ(s.entry, "X");
}

TEST_F(Table, TheStoredXIsKept)
{
    Keys("7 Shift RCL VarX Menu 4 VarX Add 1 Equ 1 Equ 3 Equ 1 Equ AC Menu 1");
    EXPECT_EQ(Keys("VarX Equ").result, "7");
}

// The slowest key events of the modes (the figures of firmware/README.md):
// each script's last key, within 200,000 instructions.
TEST_F(Modes, KeyEventsWithinTheirBudget)
{
    struct Case
    {
        const char* before;
        const char* key;
    };
    const Case cases[] = {
        {"", "Menu"},
        {"Menu", "5"},
        {"Menu 5", "1"},
        {"Menu 5 1 1", "Equ"},
        {"Menu 5 1 1 Equ 2 Equ", "Equ"},
        {"Menu 5 1 1 Equ 2 Equ 5 Equ", "Equ"},
        {"Menu 5 2 1 Equ Neg 6 Equ 1 1 Equ Neg 6 Dot 0 0 1", "Equ"},
        {"Menu 5 2 1 x10 Neg 1 0 Equ 1 Equ 1 Equ 1 x10 Neg 3", "Equ"},
        {"Menu 5 2 1 Equ 1 x10 3 Equ 1 Equ Neg 1", "Equ"},
        {"Menu 5 2 1 Equ 0 Equ 0 Equ Neg 1 x10 6", "Equ"},
        {"Menu 5 2 1 Equ Neg 1 x10 4 Equ 1 Equ Neg 1 x10 4", "Equ"},
        {"Menu 5 4 2 Equ 1 Equ Neg 1 Equ 8 Equ Neg 3 Equ Neg 1 Equ 2 Equ Neg 1 1 Equ Neg 2 Equ 1 "
         "Equ "
         "2 Equ Neg 3",
         "Equ"},
        {"Menu 5 3 2 Equ 3 Equ 8 Equ 4 Equ Neg 1 Equ 2", "Equ"},
        {"Menu 4 Sin VarX RPar Div VarX PowXY 3 Equ 1 Equ 3 0 Equ 1", "Equ"},
        {"Menu 4 Sin VarX RPar Div VarX PowXY 3 Equ 1 Equ 3 0 Equ 1 Equ", "Down"},
    };
    for (const Case& c : cases) {
        Keys("AC Menu 1");
        Keys(c.before);
        m.ResetEventCount();
        Keys(c.key);
        std::printf("%s [%s]: %lld instructions\n", c.before, c.key,
                    static_cast<long long>(m.LastEvent()));
        EXPECT_LE(m.LastEvent(), 200000) << c.before << " " << c.key;
    }
}

// Multiple roots: exact coefficients give the multiple root exactly (three
// or two equal roots, no imaginary parts from rounding).
TEST_F(Equation, CubicMultipleRootsShowEqual)
{
    struct Case
    {
        std::array<std::string, 4> k;
        std::array<const char*, 3> roots;
    };
    const std::vector<Case> cases = {
        {{"1", "-3", "3", "-1"}, {"1", "1", "1"}},
        {{"1", "-6", "12", "-8"}, {"2", "2", "2"}},
        {{"2", "-6", "6", "-2"}, {"1", "1", "1"}},
        {{"1", "3", "3", "1"}, {"-1", "-1", "-1"}},
        {{"-0.5", "-4.5", "-13.5", "-13.5"}, {"-3", "-3", "-3"}},
        {{"1", "-4", "5", "-2"}, {"2", "1", "1"}},
        {{"1", "0", "-3", "2"}, {"1", "1", "-2"}},
    };
    for (const Case& c : cases) {
        Enter(2, {c.k[0], c.k[1], c.k[2], c.k[3]});
        std::vector<Shown> want;
        for (int i = 0; i < 3; ++i)
            want.push_back({"x" + std::to_string(i + 1) + "=", c.roots[i], ""});
        Expect(want, c.k[0] + "x³+" + c.k[1] + "x²+" + c.k[2] + "x+" + c.k[3]);
        Keys("Menu 1");
    }
}

} // namespace
} // namespace fwcalc
