// The scientific functions, the number formats, the variables, the history
// and the lists of the calculator, as a user reaches them with the keys.
// Function values are checked against MPFR at 256 bits, rounded to the
// shown digits here, independently of the firmware's own routines.
#include "CalcTest.h"
#include "NormText.h"

#include <FirmwareSymbols.h>

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace fwcalc {
namespace {

// Sends key scripts to the calculator and compares the resulting screen with expected text or with
// reference values computed here. Table-driven cases pass through parameterized fixtures derived
// from this class, while longer dialogues are single tests whose steps build on the state left by
// earlier keys. For function values, a table supplies the keys around the arguments and, outside
// trigonometry, a reference routine; the same argument text is typed on the calculator and parsed
// at 256 bits. The reference is then turned into display text by NormText, and near ties are set
// aside before comparing. Speed checks clear the event count just before the keys they measure.
class Functions : public CalcTest
{
protected:
    // The text of an error message on the second row, or "".
    static std::string Error(const Screen& s)
    {
        // The search only decides whether there is an error. The returned text starts at the first
        // non-blank of the row, so the word before ERROR is kept and "  Math ERROR" gives "Math
        // ERROR".
        const auto at = s.rows[1].find("ERROR");
        return at == std::string::npos ? std::string()
                                       : s.rows[1].substr(s.rows[1].find_first_not_of(' '));
    }
};

// The keys that type a number: "-1.5e-20" gives "Neg 1 Dot 5 x10 Neg 2 0".
std::string NumberKeys(const std::string& text)
{
    // Both the sign of the number and the sign of the exponent become Neg, not Sub. A "+" has no
    // key here and is reported as a failure, which is why generated numbers go through Typed
    // first.
    std::string keys;
    for (char c : text) {
        std::string k;
        if (c >= '0' && c <= '9')
            k = std::string(1, c);
        else if (c == '.')
            k = "Dot";
        else if (c == '-')
            k = "Neg";
        else if (c == 'e')
            k = "x10";
        else
            ADD_FAILURE() << "no key for " << c;
        // The separator depends on what has been collected so far, so the result has no leading
        // space and callers can join it to other keys with one space of their own.
        keys += (keys.empty() ? "" : " ") + k;
    }
    return keys;
}

// --- Reference values ---------------------------------------------------------

struct Mp
{
    // Owns one 256-bit MPFR number from construction to destruction. A default-constructed value
    // is NaN until something is stored in it.
    mpfr_t v;
    Mp() { mpfr_init2(v, 256); }
    explicit Mp(const char* text)
    {
        // The decimal text is parsed directly at full precision. Going through a double would
        // bring in an error near the 17th digit and the reference would no longer belong to the
        // typed argument.
        mpfr_init2(v, 256);
        mpfr_set_str(v, text, 10, MPFR_RNDN);
    }
    ~Mp() { mpfr_clear(v); }
    // An mpfr_t refers to allocated storage, so a member-wise copy would make two destructors
    // clear the same number.
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
};

// --- Function tables -------------------------------------------------------------

enum Angle { Deg, Rad, Gra };

using Reference = std::function<void(mpfr_t out, const mpfr_t x, const mpfr_t y)>;

// A key script is before, x, between, y, after, joined with spaces. For pow with 2 and 0.5 this
// gives "LPar 2 RPar PowXY 0 Dot 5 Equ", so between may also have to close what before opened.
struct Function
{
    const char* before;  // keys before the first argument
    const char* between; // keys between the arguments ("" for one argument)
    const char* after;   // keys after the last argument
    // Null for the six trigonometric functions, because this signature has no place for the angle
    // unit; callers then use TrigReference.
    Reference reference;
};

// x in the angle unit, to radians.
void ToRadians(mpfr_t out, const mpfr_t x, Angle unit)
{
    Mp pi;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    if (unit == Rad) {
        mpfr_set(out, x, MPFR_RNDN);
        return;
    }
    // Half a turn is 180 degrees or 200 grads, so 50 grads becomes 50 * pi / 200 = pi / 4. MPFR
    // allows the output to be an operand too, which the second step uses.
    mpfr_mul(out, x, pi.v, MPFR_RNDN);
    mpfr_div_ui(out, out, unit == Deg ? 180 : 200, MPFR_RNDN);
}

// The inverse of ToRadians, for results that are angles: asin(0.5) is pi / 6, and pi / 6 * 180 /
// pi gives 30 degrees.
void FromRadians(mpfr_t out, const mpfr_t x, Angle unit)
{
    Mp pi;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    if (unit == Rad) {
        mpfr_set(out, x, MPFR_RNDN);
        return;
    }
    mpfr_mul_ui(out, x, unit == Deg ? 180 : 200, MPFR_RNDN);
    mpfr_div(out, out, pi.v, MPFR_RNDN);
}

// One calculation with its unit. The strings are tested for being empty, not for null, so unused
// fields must be "" and function must be a key of the map in FunctionNamed.
struct FnCase
{
    const char* function; // a name of kFunctions
    Angle unit;
    const char* x;
    const char* y;      // second argument, or ""
    const char* expect; // "" for the reference value, or an error message
};

const Function& FunctionNamed(const std::string& name)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. The name asked for must be one of these keys.
    static const std::map<std::string, Function> functions = {
        {"sin", {"Sin", "", "Equ", nullptr}},
        {"cos", {"Cos", "", "Equ", nullptr}},
        {"tan", {"Tan", "", "Equ", nullptr}},
        {"asin", {"Shift Sin", "", "Equ", nullptr}},
        {"acos", {"Shift Cos", "", "Equ", nullptr}},
        {"atan", {"Shift Tan", "", "Equ", nullptr}},
        {"ln",
         {"Ln", "", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) { mpfr_log(o, x, MPFR_RNDN); }}},
        {"exp",
         {"Shift Ln", "", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) { mpfr_exp(o, x, MPFR_RNDN); }}},
        {"log",
         {"LogXY", "", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) { mpfr_log10(o, x, MPFR_RNDN); }}},
        {"logab",
         {"LogXY", "Shift RPar", "Equ",
          [](mpfr_t o, const mpfr_t a, const mpfr_t b) {
              // The base is typed first, so the value is ln(b) / ln(a): arguments 2 and 8 give 3.
              // Bases such as 1 or -2 appear just with an expected error, which returns before
              // this runs.
              Mp la, lb;
              mpfr_log(la.v, a, MPFR_RNDN);
              mpfr_log(lb.v, b, MPFR_RNDN);
              mpfr_div(o, lb.v, la.v, MPFR_RNDN);
          }}},
        {"exp10",
         {"Shift LogXY", "", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) { mpfr_exp10(o, x, MPFR_RNDN); }}},
        {"pow",
         {"LPar", "RPar PowXY", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t y) { mpfr_pow(o, x, y, MPFR_RNDN); }}},
        {"cbrt",
         {"Shift Sqrt", "", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) { mpfr_cbrt(o, x, MPFR_RNDN); }}},
        {"xroot",
         {"", "Shift PowXY", "Equ",
          [](mpfr_t o, const mpfr_t n, const mpfr_t x) {
              // The degree is typed before the radicand, so 3 and 8 mean the cube root of 8. The
              // degree is converted to an unsigned integer and has to be a whole number.
              mpfr_rootn_ui(o, x, mpfr_get_ui(n, MPFR_RNDN), MPFR_RNDN);
          }}},
        {"fact",
         {"LPar", "", "RPar Shift Inv Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t) {
              // The parentheses in the key script make the factorial apply to the whole argument,
              // sign included. Negative and fractional arguments expect an error and do not reach
              // this conversion.
              mpfr_fac_ui(o, mpfr_get_ui(x, MPFR_RNDN), MPFR_RNDN);
          }}},
        {"npr",
         {"", "Shift Mul", "Equ",
          [](mpfr_t o, const mpfr_t n, const mpfr_t r) {
              // Multiplies the r factors counting down from n: 10 and 3 give 10 * 9 * 8 = 720. The
              // subtraction is unsigned, so r must not exceed n here; the 3 and 5 case expects an
              // error instead.
              mpfr_set_ui(o, 1, MPFR_RNDN);
              const unsigned long nn = mpfr_get_ui(n, MPFR_RNDN), rr = mpfr_get_ui(r, MPFR_RNDN);
              for (unsigned long k = 0; k < rr; ++k)
                  mpfr_mul_ui(o, o, nn - k, MPFR_RNDN);
          }}},
        {"ncr",
         {"", "Shift Div", "Equ",
          [](mpfr_t o, const mpfr_t n, const mpfr_t r) {
              mpfr_set_ui(o, 1, MPFR_RNDN);
              const unsigned long nn = mpfr_get_ui(n, MPFR_RNDN), rr = mpfr_get_ui(r, MPFR_RNDN);
              // Dividing inside the loop keeps the running value a binomial coefficient after each
              // round, and so a whole number. For 10 and 3 it goes 10, 45, 120.
              for (unsigned long k = 0; k < rr; ++k) {
                  mpfr_mul_ui(o, o, nn - k, MPFR_RNDN);
                  mpfr_div_ui(o, o, k + 1, MPFR_RNDN);
              }
          }}},
        {"polr",
         {"Shift Add", "Shift RPar", "Equ",
          [](mpfr_t o, const mpfr_t x, const mpfr_t y) { mpfr_hypot(o, x, y, MPFR_RNDN); }}},
    };
    const auto it = functions.find(name);
    EXPECT_NE(it, functions.end()) << name;
    return it->second;
}

// The reference of the trigonometric functions, in the case's unit.
void TrigReference(const std::string& f, Angle unit, mpfr_t out, const mpfr_t x)
{
    // Holds radians in both directions: the converted argument for sin, cos and tan, and the
    // unconverted result for the inverses.
    Mp r;
    if (f == "sin" || f == "cos" || f == "tan") {
        ToRadians(r.v, x, unit);
        if (f == "sin")
            mpfr_sin(out, r.v, MPFR_RNDN);
        else if (f == "cos")
            mpfr_cos(out, r.v, MPFR_RNDN);
        else
            mpfr_tan(out, r.v, MPFR_RNDN);
        // Exact zeros of the degree and grad multiples: the firmware's exact
        // result, not the rounding noise of pi.
        if (mpfr_cmpabs_ui(out, 0) != 0) {
            // At 256 bits sin(180 degrees) comes out near 1e-77 instead of 0, and would be
            // formatted as a tiny number. The limit of 1e-60 lies far above that noise and far
            // below true small values in the table, such as sin(1e-20).
            Mp tiny("1e-60");
            Mp a;
            mpfr_abs(a.v, out, MPFR_RNDN);
            if (mpfr_less_p(a.v, tiny.v))
                mpfr_set_zero(out, 1);
        }
        // The direct functions give plain numbers, so they must leave before the conversion of an
        // angle result below.
        return;
    }
    if (f == "asin")
        mpfr_asin(r.v, x, MPFR_RNDN);
    else if (f == "acos")
        mpfr_acos(r.v, x, MPFR_RNDN);
    else
        mpfr_atan(r.v, x, MPFR_RNDN);
    FromRadians(out, r.v, unit);
}

class FunctionValues : public Functions, public ::testing::WithParamInterface<FnCase>
{
};

TEST_P(FunctionValues, MatchTheReference)
{
    const FnCase& c = GetParam();
    const Function& f = FunctionNamed(c.function);
    // No key is sent for Deg, so these cases rely on the calculator starting each test in degrees.
    if (c.unit != Deg)
        Keys(std::string("Shift Menu ") + (c.unit == Rad ? "2" : "3"));
    // Some functions, such as xroot, have no keys before the first argument; the test for empty
    // avoids a leading space. With 3 and 8 the script becomes "3 Shift PowXY 8 Equ".
    std::string keys = f.before;
    keys += std::string(keys.empty() ? "" : " ") + NumberKeys(c.x);
    if (*c.y)
        keys += std::string(" ") + f.between + " " + NumberKeys(c.y);
    keys += std::string(" ") + f.after;
    // Cleared after the unit was chosen, so the limit below applies to the calculation and not to
    // the setup keys.
    m.ResetEventCount();
    const Screen s = Keys(keys);
    std::printf("%8lld instructions: %s\n", static_cast<long long>(m.LongestEvent()), keys.c_str());
    EXPECT_LE(m.LongestEvent(), 150000) << keys;
    // Leaves before any reference is computed, since arguments outside the domain have no value to
    // compare. The result field must be blank as well, so a stale or partial number beside the
    // message fails.
    if (*c.expect) {
        EXPECT_EQ(Error(s), c.expect) << keys;
        EXPECT_EQ(s.result, "") << keys;
        return;
    }
    // One-argument references ignore y; "0" just gives the parser a valid number.
    Mp x(c.x), y(*c.y ? c.y : "0"), out;
    if (f.reference)
        f.reference(out.v, x.v, y.v);
    else
        TrigReference(c.function, c.unit, out.v, x.v);
    bool nearTie = false;
    const std::string want = NormText(out.v, &nearTie);
    // This has to be a fatal check. When NormText flags the value as close to a rounding boundary,
    // the last shown digit is no fair test, so the case stops before comparing.
    ASSERT_FALSE(nearTie) << "choose another argument: " << keys;
    EXPECT_EQ(Error(s), "") << keys;
    EXPECT_EQ(s.result, want) << keys;
}

// Many entries come in pairs on both sides of a limit. Since ln(1e100) is about 230.2585, exp of
// 230.2 is near 9.43e99 and fits, while 230.3 passes 1e100. At the low end exp(-227) is about
// 2.6e-99, but exp(-230) falls below 1e-99 and expects an error. In the same way 69! is about
// 1.7e98 and 70! about 1.2e100.
const FnCase kFnCases[] = {
    // sin, cos, tan in the three units, with their zeros, poles and the
    // largest arguments.
    {"sin", Deg, "30", "", ""},
    {"sin", Deg, "45", "", ""},
    {"sin", Deg, "90", "", ""},
    {"sin", Deg, "180", "", ""},
    {"sin", Deg, "-30", "", ""},
    {"sin", Deg, "1e-5", "", ""},
    {"sin", Deg, "123456789", "", ""},
    {"sin", Deg, "9999999999", "", ""},
    {"sin", Deg, "1e10", "", "Math ERROR"},
    {"sin", Rad, "1", "", ""},
    {"sin", Rad, "3.141592653589793", "", ""},
    {"sin", Rad, "1e-20", "", ""},
    {"sin", Gra, "50", "", ""},
    {"cos", Deg, "60", "", ""},
    {"cos", Deg, "90", "", ""},
    {"cos", Deg, "89.99", "", ""},
    {"cos", Rad, "1.5", "", ""},
    {"cos", Gra, "100", "", ""},
    {"tan", Deg, "45", "", ""},
    {"tan", Deg, "89.9999", "", ""},
    {"tan", Deg, "90", "", "Math ERROR"},
    {"tan", Deg, "-270", "", "Math ERROR"},
    {"tan", Rad, "1", "", ""},
    {"tan", Gra, "100", "", "Math ERROR"},
    // The inverses, their domain ends and beyond.
    {"asin", Deg, "0.5", "", ""},
    {"asin", Deg, "1", "", ""},
    {"asin", Rad, "-1", "", ""},
    {"asin", Deg, "1.0000001", "", "Math ERROR"},
    {"acos", Deg, "0.5", "", ""},
    {"acos", Rad, "-1", "", ""},
    {"acos", Gra, "0.3", "", ""},
    {"acos", Deg, "-2", "", "Math ERROR"},
    {"atan", Deg, "1", "", ""},
    {"atan", Rad, "-1e50", "", ""},
    {"atan", Gra, "0.7", "", ""},
    // Logarithms and exponentials up to the range's ends.
    {"ln", Deg, "2", "", ""},
    {"ln", Deg, "1e-99", "", ""},
    {"ln", Deg, "9.999999999e99", "", ""},
    {"ln", Deg, "1", "", ""},
    {"ln", Deg, "0", "", "Math ERROR"},
    {"ln", Deg, "-1", "", "Math ERROR"},
    {"exp", Deg, "1", "", ""},
    {"exp", Deg, "-1", "", ""},
    {"exp", Deg, "230.2", "", ""},
    {"exp", Deg, "230.3", "", "Math ERROR"},
    {"exp", Deg, "-227", "", ""},
    {"exp", Deg, "-230", "", "Math ERROR"},
    {"log", Deg, "2", "", ""},
    {"log", Deg, "0.001", "", ""},
    {"log", Deg, "0", "", "Math ERROR"},
    {"log", Deg, "-5", "", "Math ERROR"},
    {"logab", Deg, "2", "8", ""},
    {"logab", Deg, "3", "10", ""},
    {"logab", Deg, "1", "5", "Math ERROR"},
    {"logab", Deg, "-2", "4", "Math ERROR"},
    {"exp10", Deg, "0.5", "", ""},
    {"exp10", Deg, "-3", "", ""},
    {"exp10", Deg, "99.99", "", ""},
    {"exp10", Deg, "100", "", "Math ERROR"},
    // Powers and roots.
    {"pow", Deg, "2", "0.5", ""},
    {"pow", Deg, "10", "-2.5", ""},
    {"pow", Deg, "1.5", "200", ""},
    {"pow", Deg, "-2", "0.5", "Math ERROR"},
    {"cbrt", Deg, "27", "", ""},
    {"cbrt", Deg, "-8", "", ""},
    {"cbrt", Deg, "2", "", ""},
    {"cbrt", Deg, "9e99", "", ""},
    {"xroot", Deg, "3", "8", ""},
    {"xroot", Deg, "4", "81", ""},
    {"xroot", Deg, "2", "-4", "Math ERROR"},
    // Combinatorics.
    {"fact", Deg, "0", "", ""},
    {"fact", Deg, "5", "", ""},
    {"fact", Deg, "69", "", ""},
    {"fact", Deg, "70", "", "Math ERROR"},
    {"fact", Deg, "2.5", "", "Math ERROR"},
    {"fact", Deg, "-1", "", "Math ERROR"},
    {"npr", Deg, "10", "3", ""},
    {"npr", Deg, "69", "69", ""},
    {"npr", Deg, "3", "5", "Math ERROR"},
    {"ncr", Deg, "10", "3", ""},
    {"ncr", Deg, "100", "50", ""},
    {"ncr", Deg, "5", "7", "Math ERROR"},
    {"ncr", Deg, "5.5", "2", "Math ERROR"},
    // Pol's first value, r (theta goes to Y).
    {"polr", Deg, "3", "4", ""},
    {"polr", Deg, "-1", "1e-50", ""},
};

INSTANTIATE_TEST_SUITE_P(Keys, FunctionValues, ::testing::ValuesIn(kFnCases),
                         [](const ::testing::TestParamInfo<FnCase>& info) {
                             // The index keeps names unique, as GoogleTest requires, because a
                             // function occurs in many rows. The first row becomes sin_0.
                             std::string name = std::string(info.param.function) + "_" +
                                                std::to_string(info.index);
                             return name;
                         });

// --- Entry, operators and results through the keys --------------------------------

struct EntryCase
{
    const char* keys;
    const char* entry;
};

class EntryNames : public Functions, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(EntryNames, EachKeyTypesItsName)
{
    // The scripts contain no Equ, so what is compared is the entry line during editing, before any
    // syntax check. That is why open and meaningless sequences are allowed in the table.
    const Screen s = Keys(GetParam().keys);
    EXPECT_EQ(s.entry, GetParam().entry) << GetParam().keys;
}

// The last row shows that a name is one token: Left steps back over the 2, Del removes the whole
// "sin(", and the 1 goes in front of the 2, giving "12".
const EntryCase kEntryCases[] = {
    {"Sin Cos Tan", "sin(cos(tan("},
    {"Shift Sin Shift Cos Shift Tan", "sin⁻¹(cos⁻¹(tan⁻¹("},
    {"Ln Shift Ln LogXY Shift LogXY", "ln(e^(log(10^("},
    {"Sqrt Shift Sqrt", "√(³√("},
    {"Shift Add Shift Sub Shift 0", "Pol(Rec(Rnd("},
    {"2 PowX2 Shift PowX2 Inv Shift Inv", "2²³⁻¹!"},
    {"2 Shift Mul 3 Shift Div 4 Shift PowXY 5", "2P3C4ˣ√5"},
    {"5 Shift LPar Shift RPar", "5%,"},
    {"Shift x10 Shift DMS Shift Dot", "πeRan#"},
    {"Alpha Neg Alpha DMS Alpha Inv Alpha Sin Alpha Cos Alpha Tan", "ABCDEF"},
    {"Alpha RPar Alpha SD Alpha M+", "XYM"},
    {"3 0 Shift Ans 1 Shift Ans 2 Shift Ans 3", "30°ʳᵍ"},
    {"Sin 2 Left Del 1", "12"},
};

INSTANTIATE_TEST_SUITE_P(Keys, EntryNames, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

// One table format serves values and errors; the expected text itself says which is meant.
struct ResultCase
{
    const char* keys;
    const char* result; // or the error message
};

class KeyResults : public Functions, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(KeyResults, ShowTheResult)
{
    const Screen s = Keys(GetParam().keys);
    const std::string want = GetParam().result;
    // The two branches each check both fields. An error must leave the result blank, and a value
    // must come without a message, so neither can hide the other.
    if (want.find("ERROR") != std::string::npos) {
        EXPECT_EQ(Error(s), want) << GetParam().keys;
        EXPECT_EQ(s.result, "");
    } else {
        EXPECT_EQ(Error(s), "") << GetParam().keys;
        EXPECT_EQ(s.result, want) << GetParam().keys;
    }
}

// Several rows tell apart two readings of the same keys. 2^2^3 gives 256 as 2^(2^3), where
// grouping from the left would give 64. Rnd(1÷3)×3 gives 0.9999999999 because Rnd cuts the value
// to ten digits, while 1÷3×3 gives 1 because more digits are carried than shown. The cube of 1e34
// is 1e102 and leaves the range.
const ResultCase kResultCases[] = {
    // Constants, cubes and percentages.
    {"Shift x10 Equ", "3.141592654"},
    {"Shift DMS Equ", "2.718281828"},
    {"2 Shift x10 Equ", "6.283185307"},
    {"2 Shift PowX2 Equ", "8"},
    {"Neg 3 Shift PowX2 Equ", "-27"},
    {"1 x10 3 4 Shift PowX2 Equ", "Math ERROR"},
    {"5 0 Mul 1 0 Shift LPar Equ", "5"},
    {"2 0 0 Shift LPar Shift LPar Equ", "0.02"},
    // + and - where an operand is expected are signs.
    {"Add 5 Equ", "5"},
    {"Sub 5 Equ", "-5"},
    {"2 Sub Sub 3 Equ", "5"},
    {"2 Mul Sub 3 Equ", "-6"},
    {"2 Add Add 3 Equ", "5"},
    {"Sub Sub 2 PowXY 2 Equ", "4"},
    // 0^0 has no value.
    {"0 PowXY 0 Equ", "Math ERROR"},
    {"0 PowXY 2 Equ", "0"},
    // Missing arguments.
    {"Sin RPar Equ", "Syntax ERROR"},
    {"Sin Equ", "Syntax ERROR"},
    {"Shift Add 3 Equ", "Syntax ERROR"},
    {"Shift Add 3 Shift RPar Equ", "Syntax ERROR"},
    {"LogXY 2 Shift RPar Equ", "Syntax ERROR"},
    {"2 Shift RPar 3 Equ", "Syntax ERROR"},
    {"LPar 2 Shift RPar 3 Equ", "Syntax ERROR"},
    {"Sqrt 4 Shift RPar 2 Equ", "Syntax ERROR"},
    {"Shift Inv Equ", "Syntax ERROR"},
    {"Shift Mul 3 Equ", "Syntax ERROR"},
    // Functions nest and imply multiplications like parentheses.
    {"Sqrt Sqrt 1 6 Equ", "2"},
    {"2 Sqrt 9 RPar 2 Equ", "12"},
    {"Sqrt 9 RPar Sqrt 4 Equ", "6"},
    // Rnd rounds to the shown digits (Norm: 10).
    {"Shift 0 1 Div 3 RPar Mul 3 Equ", "0.9999999999"},
    {"1 Div 3 Mul 3 Equ", "1"},
    // The x-th root's and x^y's grouping.
    {"2 PowXY 2 PowXY 3 Equ", "256"},
    // DRG marks: the angle converted to the unit of the setup (degrees here).
    {"Shift x10 Shift Ans 2 Equ", "180"},
    {"2 0 0 Shift Ans 3 Equ", "180"},
    {"Shift Menu 2 1 8 0 Shift Ans 1 Equ", "3.141592654"},
    {"Shift Menu 2 Sin 3 0 Shift Ans 1 Equ", "0.5"},
    {"Shift Menu 3 9 0 DMS Equ", "100"},
    // A school sheet: identities and logarithms.
    {"Sin 3 0 RPar PowX2 Add Cos 3 0 RPar PowX2 Equ", "1"},
    {"Tan 4 5 RPar Sub Sin 9 0 Equ", "0"},
    {"LogXY 2 Shift RPar 3 2 Equ", "5"},
    {"Ln Shift Ln 3 Equ", "3"},
    {"Shift Sin Sin 3 0 Equ", "30"},
    {"2 Sin 3 0 RPar Cos 3 0 Equ", "0.8660254038"},
};

// Shared by the three instantiations of KeyResults, which differ in their prefix and table.
std::string ResultName(const ::testing::TestParamInfo<ResultCase>& info)
{
    return ScriptName(info.param.keys, info.index);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyResults, ::testing::ValuesIn(kResultCases), ResultName);

TEST_F(Functions, RanGivesThreeDecimalsBetweenZeroAndOne)
{
    // Starts empty, so the first draw counts as a change. Six draws can give six changes, and
    // asking for five tolerates one draw that repeats the previous one.
    std::string last;
    int changes = 0;
    for (int i = 0; i < 6; ++i) {
        const Screen s = Keys("Shift Dot Equ");
        ASSERT_EQ(s.result.rfind("0", 0), 0u) << s.result;
        // "0." and three decimals make five characters. Shorter texts are accepted, since a draw
        // may end in zeros or be "0" itself, which is why the point is checked only when there is
        // a second character.
        EXPECT_LE(s.result.size(), 5u) << s.result;
        if (s.result.size() > 1) {
            EXPECT_EQ(s.result[1], '.') << s.result;
        }
        changes += s.result != last;
        last = s.result;
    }
    EXPECT_GE(changes, 5) << "each Ran# is a new number";
}

// --- SETUP and the number formats ---------------------------------------------------

TEST_F(Functions, SetupListsTheChoicesAndAcLeavesIt)
{
    // An unfinished entry is typed first so that the end of the test can show it survived the
    // list, with the cursor after its three tokens.
    Keys("1 Add 2");
    Screen s = Keys("Shift Menu");
    EXPECT_EQ(s.rows[0], "1:Deg   2:Rad   3:Gra");
    EXPECT_EQ(s.rows[1], "4:Fix   5:Sci   6:Norm");
    EXPECT_EQ(s.cursor, -1);
    s = Keys("9");
    EXPECT_EQ(s.rows[0], "1:Deg   2:Rad   3:Gra") << "other keys wait";
    s = Keys("AC");
    EXPECT_EQ(s.entry, "1+2") << "AC leaves the list, the entry stays";
    EXPECT_EQ(s.cursor, 3);
    EXPECT_EQ(Keys("Equ").result, "3");
}

TEST_F(Functions, TheAngleUnitShowsAsItsIcon)
{
    // Read before any key is sent, so this checks the starting unit that the Deg cases of
    // FunctionValues depend on.
    Screen s = Show();
    EXPECT_TRUE(s.deg && !s.rad && !s.gra) << "degrees after a cold start";
    s = Keys("Shift Menu 2");
    EXPECT_TRUE(!s.deg && s.rad && !s.gra);
    s = Keys("Shift Menu 3");
    EXPECT_TRUE(!s.deg && !s.rad && s.gra);
    s = Keys("Shift Menu 1");
    EXPECT_TRUE(s.deg && !s.rad && !s.gra);
}

struct FormatCase
{
    // The first digit picks the format and a second one, where present, its digit count: "4 3" is
    // Fix with three decimals.
    const char* setup; // keys after SHIFT MENU
    const char* keys;
    const char* result;
};

class Formats : public Functions, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(Formats, ResultsFollowTheNumberFormat)
{
    const FormatCase& c = GetParam();
    Screen s = Keys(std::string("Shift Menu ") + c.setup);
    // The icons are derived from the first setup digit and checked before the calculation, so a
    // wrong mode is told apart from wrong rounding.
    const bool fix = c.setup[0] == '4', sci = c.setup[0] == '5';
    EXPECT_EQ(s.fix, fix);
    EXPECT_EQ(s.sci, sci);
    s = Keys(c.keys);
    EXPECT_EQ(s.result, c.result) << c.setup << " / " << c.keys;
}

// The rows cover rounding that alters more than the last digit. In Fix 2, 9.996 carries to 10.00,
// and -0.004 becomes 0.00 without a sign. Halves move away from zero: 2.5 gives 3 and -2.5 gives
// -3. In Sci 1, 95 rounds to 10 tens, so the exponent rises to 2. Sci 0 means ten significant
// digits, and 1e10 in Fix falls back to an exponent.
const FormatCase kFormatCases[] = {
    {"4 3", "1 Div 3 Equ", "0.333"},
    {"4 0", "2 Dot 5 Equ", "3"},
    {"4 0", "Neg 2 Dot 5 Equ", "-3"},
    {"4 2", "0 Dot 0 0 4 Equ", "0.00"},
    {"4 2", "0 Dot 0 0 5 Equ", "0.01"},
    {"4 2", "Neg 0 Dot 0 0 4 Equ", "0.00"},
    {"4 2", "9 Dot 9 9 6 Equ", "10.00"},
    {"4 9", "1 2 3 4 5 Dot 6 7 8 Equ", "12345.67800"},
    {"4 9", "2 Div 3 Equ", "0.666666667"},
    {"4 2", "1 x10 1 0 Equ", "1 x10 10"},
    {"4 2", "0 Equ", "0.00"},
    {"4 2", "1 x10 Neg 2 0 Equ", "0.00"},
    {"5 4", "1 Div 3 Equ", "3.333 x10 -1"},
    {"5 0", "2 Div 3 Equ", "6.666666667 x10 -1"},
    {"5 1", "9 5 Equ", "1 x10 2"},
    {"5 3", "1 2 3 4 5 Equ", "1.23 x10 4"},
    {"5 3", "0 Equ", "0.00 x10 0"},
    {"6", "1 Div 3 Equ", "0.3333333333"},
};

INSTANTIATE_TEST_SUITE_P(Keys, Formats, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // The setup keys are part of the name because the same calculation
                             // appears under several formats.
                             return ScriptName(
                                 std::string(info.param.setup) + " " + info.param.keys, info.index);
                         });

TEST_F(Functions, ChangingTheFormatRedrawsTheResult)
{
    // The digits that return under Norm prove that Fix 2 changed the display and not the stored
    // value. No Equ is pressed after either format change.
    EXPECT_EQ(Keys("2 Div 3 Equ").result, "0.6666666667");
    Screen s = Keys("Shift Menu 4 2");
    EXPECT_EQ(s.result, "0.67");
    EXPECT_EQ(s.entry, "2÷3");
    EXPECT_EQ(Keys("Shift Menu 6").result, "0.6666666667");
}

TEST_F(Functions, RndRoundsToTheFixDigits)
{
    Keys("Shift Menu 4 2");
    // Ans keeps all its digits here although 0.33 is shown. Rnd then makes it exactly 0.33, so the
    // product is 0.99, and the next one 2.97.
    EXPECT_EQ(Keys("1 Div 3 Equ").result, "0.33");
    EXPECT_EQ(Keys("Shift 0 RPar Mul 3 Equ").result, "0.99");
    EXPECT_EQ(Keys("Ans Mul 3 Equ").result, "2.97") << "Ans is the rounded value";
    // Scaling by 100 exposes digits that Fix 2 hides: the rounded 0.14 gives 14.00, where an
    // unrounded 1÷7 would give 14.29.
    Screen s = Keys("1 Div 7 Equ Shift 0");
    EXPECT_EQ(s.entry, "Rnd(Ans") << "after a result Rnd takes it";
    EXPECT_EQ(Keys("Equ").result, "0.14");
    EXPECT_EQ(Keys("Ans Mul 1 0 0 Equ").result, "14.00");
}

TEST_F(Functions, EngMovesTheExponentByThree)
{
    // The first press picks an exponent divisible by three with a mantissa from 1 to below 1000.
    // Further presses lower the exponent by three, and with Shift they raise it, while the
    // mantissa makes up for the change.
    Screen s = Keys("1 2 3 4 5 Equ Eng");
    EXPECT_EQ(s.result, "12.345 x10 3");
    EXPECT_TRUE(s.eng);
    EXPECT_EQ(Keys("Eng").result, "12345 x10 0");
    EXPECT_EQ(Keys("Shift Eng").result, "12.345 x10 3");
    EXPECT_EQ(Keys("Shift Eng").result, "0.012345 x10 6");
    s = Keys("AC 1 Div 8 Equ");
    EXPECT_EQ(s.result, "0.125");
    EXPECT_FALSE(s.eng) << "a new result is shown as the format says";
    EXPECT_EQ(Keys("Eng").result, "125 x10 -3");
    EXPECT_EQ(Keys("Shift Eng").result, "0.125 x10 0");
    EXPECT_EQ(Keys("Ans Equ").result, "0.125") << "Ans is not changed";
}

TEST_F(Functions, EngStopsAtTheEndsOfItsRange)
{
    // 99 is already the largest multiple of three below 100, so a raise has no effect. The
    // following Eng still works, which shows that the refused step left the exponent intact.
    Keys("5 x10 9 9 Equ");
    EXPECT_EQ(Keys("Eng").result, "5 x10 99");
    EXPECT_EQ(Keys("Shift Eng").result, "5 x10 99") << "the exponent stays below 100";
    EXPECT_EQ(Keys("Eng").result, "5000 x10 96");
    // From 7 x10 0, three steps reach 7e9 x10 -9. The next would need a mantissa of 7e12, so the
    // remaining presses change nothing.
    Keys("AC 7 Equ Eng");
    for (int i = 0; i < 6; ++i)
        Keys("Eng");
    EXPECT_EQ(Show().result, "7000000000 x10 -9") << "the mantissa stays below 1e12";
}

// --- Variables, STO, RCL and CLR -----------------------------------------------------

TEST_F(Functions, StoStoresTheResultAndRclShowsIt)
{
    // Shift RCL is STO. It does not store yet but waits for the key that carries the variable's
    // letter, here Neg for A.
    Screen s = Keys("6 Mul 7 Equ Shift RCL");
    EXPECT_TRUE(s.sto) << "STO waits for the variable";
    s = Keys("Neg");
    EXPECT_FALSE(s.sto);
    EXPECT_EQ(s.result, "42");
    // RCL replaces the entry with the variable's name and shows its value at once, without Equ.
    s = Keys("AC RCL Neg");
    EXPECT_EQ(s.entry, "A");
    EXPECT_EQ(s.result, "42");
    EXPECT_EQ(Keys("Alpha Neg Add 1 Equ").result, "43");
    EXPECT_EQ(Keys("Alpha Neg Alpha Neg Equ").result, "1764") << "AA is A times A";
}

TEST_F(Functions, StoComputesAnEntryFirst)
{
    // STO is pressed with no result on the screen, so the sum has to be evaluated before 5 can be
    // stored in C.
    Screen s = Keys("2 Add 3 Shift RCL Inv");
    EXPECT_EQ(s.result, "5");
    EXPECT_EQ(Keys("AC Alpha Inv Mul 2 Equ").result, "10");
}

TEST_F(Functions, EveryVariableKeepsItsOwnValue)
{
    // The keys of A to F, X, Y and M, in that order. All nine are stored before any is read, so
    // two variables sharing storage would show up as a wrong number.
    const char* keys[] = {"Neg", "DMS", "Inv", "Sin", "Cos", "Tan", "RPar", "SD", "M+"};
    for (int i = 0; i < 9; ++i)
        Keys(std::to_string(i + 1) + " Equ Shift RCL " + keys[i]);
    EXPECT_TRUE(Show().memory) << "STO M lights the M icon";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Keys(std::string("AC RCL ") + keys[i]).result, std::to_string(i + 1)) << keys[i];
}

TEST_F(Functions, StoWaitsOnlyForAVariable)
{
    // After Add the waiting state is gone and the old result still stands. Reading A afterwards
    // shows that no store happened, as it still has its starting value of 0.
    Keys("5 Equ Shift RCL");
    Screen s = Keys("Add");
    EXPECT_FALSE(s.sto) << "a key without a variable ends the wait";
    EXPECT_EQ(s.result, "5");
    EXPECT_EQ(Keys("AC Alpha Neg Equ").result, "0") << "A was not stored";
}

TEST_F(Functions, VariablesAndTheSetupSurviveOn)
{
    // Stores 8 in F, then chooses radians and Fix 1. The last check covers two of these at once:
    // 8÷3 shown as 2.7 needs both the kept variable and the kept format.
    Keys("8 Equ Shift RCL Tan Shift Menu 2 Shift Menu 4 1");
    m.On();
    Screen s = Show();
    EXPECT_TRUE(s.rad);
    EXPECT_TRUE(s.fix);
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(Keys("Alpha Tan Div 3 Equ").result, "2.7");
}

TEST_F(Functions, AColdStartClearsVariablesAndSetup)
{
    Keys("8 Equ Shift RCL Tan Shift Menu 3");
    // Spoiling the signature makes the next ON a cold start. The setup and F were changed
    // beforehand, so their defaults afterwards prove a reset, in contrast to the plain ON of the
    // test above.
    m.WriteBank0(firmware::SIG, 0); // the signature's first byte
    m.On();
    const Screen s = Show();
    EXPECT_TRUE(s.deg);
    EXPECT_EQ(Keys("Alpha Tan Equ").result, "0");
}

TEST_F(Functions, ClrAsksBeforeClearing)
{
    // Gives D, the format and the unit values that differ from their defaults, so each kind of
    // clearing can be seen separately.
    Keys("4 Equ Shift RCL Sin Shift Menu 4 2 Shift Menu 2");
    Screen s = Keys("Shift 9");
    EXPECT_EQ(s.rows[0], "Clear");
    EXPECT_EQ(s.rows[1], "1:Setup  2:Memory  3:All");
    // Choosing a number only opens the question; Equ carries it out and AC drops it. The value
    // 4.00 after AC shows that both the variable and Fix 2 are untouched.
    s = Keys("2");
    EXPECT_EQ(s.rows[0], "Clear it?");
    s = Keys("AC");
    EXPECT_EQ(Keys("Alpha Sin Equ").result, "4.00") << "AC cancels";
    Keys("Shift 9 2 Equ");
    s = Keys("Alpha Sin Equ");
    EXPECT_EQ(s.result, "0.00") << "memory cleared, setup kept";
    EXPECT_TRUE(s.rad && s.fix);
    s = Keys("Shift 9 1 Equ");
    EXPECT_TRUE(s.deg && !s.fix) << "setup cleared";
    // The 7 is computed first so that Ans is not zero before everything is cleared.
    EXPECT_EQ(Keys("7 Equ Shift 9 3 Equ Ans Equ").result, "0") << "all: Ans too";
}

// --- History and INS -----------------------------------------------------------------

TEST_F(Functions, UpAndDownRecallEarlierEntries)
{
    Screen s = Keys("1 Add 1 Equ 2 Add 2 Equ 3 Add 3 Equ");
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(s.down);
    // The first Up recalls the newest entry, the one just computed, not the one before it. It
    // comes back for editing, so the result is blank and there is nothing further down.
    s = Keys("Up");
    EXPECT_EQ(s.entry, "3+3");
    EXPECT_EQ(s.result, "");
    EXPECT_TRUE(s.up && s.down == false);
    s = Keys("Up Up");
    EXPECT_EQ(s.entry, "1+1");
    EXPECT_FALSE(s.up) << "nothing earlier";
    EXPECT_TRUE(s.down);
    // At the oldest entry another Up must stay put rather than wrap round to the newest.
    s = Keys("Up");
    EXPECT_EQ(s.entry, "1+1");
    s = Keys("Down");
    EXPECT_EQ(s.entry, "2+2");
    // A recalled entry can be continued. The edited 2+2×5 is saved as a new newest entry, and the
    // second Up below finds 3+3 right behind it, so the old order is kept.
    s = Keys("Mul 5 Equ");
    EXPECT_EQ(s.result, "12");
    EXPECT_EQ(Keys("Up").entry, "2+2×5");
    EXPECT_EQ(Keys("Up").entry, "3+3");
}

TEST_F(Functions, TheHistoryKeepsSixteenEntries)
{
    // Makes 20 distinct entries from the two digits of i: 1+0 for 1, 0+1 for 10, 0+2 for 20. With
    // sixteen kept, the oldest left is that of i = 5, which reads 5+0.
    for (int i = 1; i <= 20; ++i)
        Keys(std::to_string(i % 10) + " Add " + std::to_string(i / 10) + " Equ");
    // More presses than entries, so the test ends at the oldest one whatever the capacity is.
    for (int i = 0; i < 30; ++i)
        Keys("Up");
    EXPECT_EQ(Show().entry, "5+0") << "the 16th newest of 20";
    // The first Equ saves 5+0 as the newest entry. If the second saved it again, two steps up
    // would still show 5+0 instead of 0+2.
    EXPECT_EQ(Keys("Equ Equ Up Up").entry, "0+2") << "= again does not keep a copy";
}

TEST_F(Functions, InsSwitchesToOverwriting)
{
    // The cursor stands before the 2 when overwriting starts, so 9 replaces that digit and the
    // cursor moves past it.
    Screen s = Keys("1 2 3 Left Left Shift Del 9");
    EXPECT_EQ(s.entry, "193");
    EXPECT_EQ(s.cursor, 2);
    s = Keys("Sqrt");
    EXPECT_EQ(s.entry, "19√(") << "a name replaces one token";
    // The same key switches back to inserting, so the 4 pushes the 9 aside. Completing the root
    // then gives 149 × √9 = 447, which shows that the edited entry is still sound.
    s = Keys("Left Left Shift Del 4");
    EXPECT_EQ(s.entry, "149√(");
    EXPECT_EQ(Keys("Right Right 9 Equ").result, "447");
}

// --- Speed ------------------------------------------------------------------------------

TEST_F(Functions, ListsAndFormatsStayFast)
{
    // The script runs through the lists, two formats, ENG both ways, the history, STO and RCL
    // under one count, with the same limit as the function values.
    m.ResetEventCount();
    Keys("Shift Menu 4 9 1 Div 7 Equ Eng Eng Shift Eng Shift Menu 5 0 Up Down Shift RCL Neg RCL "
         "Neg");
    std::printf("%8lld instructions: the lists, formats, ENG, history, STO and RCL\n",
                static_cast<long long>(m.LongestEvent()));
    EXPECT_LE(m.LongestEvent(), 150000);
}

} // namespace
} // namespace fwcalc

namespace fwcalc {
namespace {

// --- Pol and Rec: two values --------------------------------------------------------

TEST_F(Functions, PolAndRecShowBothValuesAndStoreThemInXAndY)
{
    // Pol turns (3, 4) into r = 5 and an angle of 53.13 degrees, the second value having a place
    // of its own on the screen. Both are read back through X and Y, because the display alone
    // would not prove they were stored.
    Screen s = Keys("Shift Add 3 Shift RPar 4 Equ");
    EXPECT_EQ(s.entry, "Pol(3,4");
    EXPECT_EQ(s.result, "5");
    EXPECT_EQ(s.second, "θ=53.13010235");
    EXPECT_EQ(Keys("AC Alpha SD Equ").result, "53.13010235") << "theta in Y";
    EXPECT_EQ(Keys("AC Alpha RPar Equ").result, "5") << "r in X";
    // The opposite direction: 2 at 60 degrees gives X = 1 and Y = 2 × sin 60° = 1.732050808. It
    // relies on degrees being set.
    s = Keys("AC Shift Sub 2 Shift RPar 6 0 Equ");
    EXPECT_EQ(s.result, "1");
    EXPECT_EQ(s.second, "Y=1.732050808");
    s = Keys("AC 2 Add 3 Equ");
    EXPECT_EQ(s.second, "") << "one value again";
}

} // namespace
} // namespace fwcalc

namespace fwcalc {
namespace {

// --- Degrees, minutes and seconds -----------------------------------------------------

const ResultCase kDmsCases[] = {
    {"1 2 DMS 3 0 DMS Equ", "12.5"},
    {"1 2 DMS 3 0 DMS 1 5 DMS Equ", "12.50416667"},
    {"1 2 DMS 3 0 Equ", "12.5"},
    {"1 2 DMS 3 0 DMS Equ DMS", "12°30°0°"},
    {"1 2 DMS 3 0 DMS Equ DMS DMS", "12.5"},
    {"2 Dot 5 Equ DMS", "2°30°0°"},
    {"1 Div 3 Equ DMS", "0°20°0°"},
    {"Neg 1 Dot 2 3 4 Equ DMS", "-1°14°2.4°"},
    {"1 2 DMS 5 9 DMS 5 9 Dot 9 9 9 DMS Equ DMS", "13°0°0°"},
    {"2 DMS 4 5 DMS Add 1 DMS 3 0 DMS Equ DMS", "4°15°0°"},
    {"1 DMS 2 DMS 3 DMS 4 Equ", "Syntax ERROR"},
    {"1 x10 6 Equ DMS", "1000000"},
    {"9 9 9 9 9 9 Dot 9 Equ DMS", "999999°54°0°"},
};

// Marks add sixtieths, so 12°30°15° is 12 + 30/60 + 15/3600 = 12.50416667. Backwards, -1.234 keeps
// its sign in front, 0.234 × 60 = 14.04 gives 14 minutes, and 0.04 × 60 gives 2.4 seconds.
// 12°59°59.999° has to carry into 13°0°0°, not show 60 seconds. At 1000000 the result stays
// decimal.
INSTANTIATE_TEST_SUITE_P(Dms, KeyResults, ::testing::ValuesIn(kDmsCases), ResultName);

TEST_F(Functions, DmsEntryShowsTheMarks)
{
    // One key draws the same mark after degrees, minutes and seconds; their position decides the
    // meaning.
    EXPECT_EQ(Keys("1 2 DMS 3 0 DMS 1 5 DMS").entry, "12°30°15°");
}

} // namespace
} // namespace fwcalc

namespace fwcalc {
namespace {

// --- Fractions ------------------------------------------------------------------------

TEST_F(Functions, FractionsAreTypedWithTheBar)
{
    // Frac and Shift Frac type the same bar. Two parts form a plain fraction and three a mixed
    // number.
    EXPECT_EQ(Keys("1 Frac 3 Add 2 Shift Frac 1 Frac 4").entry, "1⌟3+2⌟1⌟4");
}

// In a mixed number the sign covers the whole value: -2⌟1⌟4 is -2.25, not -2 + 0.25. Parts may be
// decimals, as 1.5⌟3 = 0.5 shows, but a fourth part or a missing one is a syntax error.
const ResultCase kFractionValues[] = {
    // The value of a fraction entry, as a decimal (SHIFT = always shows it so).
    {"1 Frac 3 Shift Equ", "0.3333333333"},
    {"2 Frac 1 Frac 4 Shift Equ", "2.25"},
    {"Neg 2 Frac 1 Frac 4 Shift Equ", "-2.25"},
    {"1 Frac 2 Add 1 Frac 3 Shift Equ", "0.8333333333"},
    {"1 Frac 2 PowX2 Shift Equ", "0.25"},
    {"1 Dot 5 Frac 3 Shift Equ", "0.5"},
    {"1 Frac 0 Shift Equ", "Math ERROR"},
    {"1 Frac Equ", "Syntax ERROR"},
    {"1 Frac 2 Frac 3 Frac 4 Equ", "Syntax ERROR"},
    {"Frac 2 Equ", "Syntax ERROR"},
};

INSTANTIATE_TEST_SUITE_P(Fractions, KeyResults, ::testing::ValuesIn(kFractionValues), ResultName);

TEST_F(Functions, FractionResultsAndTheirForms)
{
    // 1/3 + 9/4 = 4/12 + 27/12 = 31/12. The checks that follow act on this one result: Shift SD
    // swaps improper and mixed, SD swaps fraction and decimal, and the fraction comes back in the
    // form last chosen.
    EXPECT_EQ(Keys("1 Frac 3 Add 2 Frac 1 Frac 4 Equ").result, "31⌟12");
    EXPECT_EQ(Keys("Shift SD").result, "2⌟7⌟12") << "mixed";
    EXPECT_EQ(Keys("SD").result, "2.583333333") << "decimal";
    EXPECT_EQ(Keys("SD").result, "2⌟7⌟12") << "fraction again";
    EXPECT_EQ(Keys("Shift SD").result, "31⌟12") << "improper";
    // An entry without a bar starts as a decimal, yet SD can still turn 0.25 into 1⌟4.
    EXPECT_EQ(Keys("AC 1 Div 4 Equ").result, "0.25") << "÷ alone gives a decimal";
    EXPECT_EQ(Keys("SD").result, "1⌟4");
    EXPECT_EQ(Keys("AC 1 Frac 2 Add 1 Frac 2 Equ").result, "1") << "a whole number";
    EXPECT_EQ(Keys("AC 1 Frac 3 Shift Equ").result, "0.3333333333");
    EXPECT_EQ(Keys("AC Neg 1 Frac 3 Equ").result, "-1⌟3");
    EXPECT_EQ(Keys("AC 1 Frac 3 Mul Sqrt 2 Equ").result, "0.4714045208") << "not a fraction";
}

} // namespace
} // namespace fwcalc

namespace fwcalc {
namespace {

// --- Random arguments -----------------------------------------------------------------

// A number of `digits` significant digits, uniform in [lo, hi), as typed text.
std::string RandomNumber(std::mt19937_64& rng, double lo, double hi, int digits)
{
    std::uniform_real_distribution<double> pick(lo, hi);
    char text[64];
    // The format writes one digit before the point, hence digits - 1 after it. The text is what
    // gets typed and what the reference parses, so the double's own rounding does no harm.
    // Rounding to the text may reach the upper end itself.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, pick(rng));
    return text;
}

// 10^u with u uniform in [lo, hi), with `digits` significant digits.
std::string RandomMagnitude(std::mt19937_64& rng, double lo, double hi, int digits)
{
    std::uniform_real_distribution<double> pick(lo, hi);
    char text[64];
    // Drawing the exponent spreads the arguments evenly over the decades. A uniform draw up to
    // 1e99 would almost always land in the top two.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, std::pow(10.0, pick(rng)));
    return text;
}

// Typed text without a "+" in the exponent and without leading zeros there.
std::string Typed(std::string text)
{
    const auto e = text.find('e');
    if (e == std::string::npos)
        return text;
    // printf writes a sign and at least two exponent digits: "1.5e-05" becomes "1.5e-5" and
    // "2.0e+00" becomes "2.0e0".
    std::string mant = text.substr(0, e), exp = text.substr(e + 1);
    bool negative = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        negative = exp[0] == '-';
        exp.erase(0, 1);
    }
    // Stops at one digit so that a zero exponent is not left empty.
    while (exp.size() > 1 && exp[0] == '0')
        exp.erase(0, 1);
    return mant + "e" + (negative ? "-" : "") + exp;
}

struct RandomFamily
{
    const char* function;
    Angle unit;
    // Generators of argument text. y is empty for functions of one argument, and the test checks
    // this before calling it.
    std::function<std::string(std::mt19937_64&)> x, y;
};

TEST_F(Functions, RandomArgumentsMatchTheReference)
{
    constexpr int kPerFunction = 12;
    // The ranges stay inside each function's domain and keep results within the calculator's
    // range: exp(200) is about 7e86, and 100 to the 20th is 1e40. So the loop expects a value in
    // each case and has no error branch.
    const RandomFamily families[] = {
        {"sin", Deg, [](auto& r) { return RandomNumber(r, -1e6, 1e6, 12); }, nullptr},
        {"cos", Rad, [](auto& r) { return RandomNumber(r, -100, 100, 14); }, nullptr},
        {"tan", Gra, [](auto& r) { return RandomNumber(r, -1000, 1000, 12); }, nullptr},
        {"asin", Deg, [](auto& r) { return RandomNumber(r, -1, 1, 12); }, nullptr},
        {"acos", Rad, [](auto& r) { return RandomNumber(r, -1, 1, 12); }, nullptr},
        {"atan", Gra, [](auto& r) { return RandomMagnitude(r, -20, 20, 12); }, nullptr},
        {"ln", Deg, [](auto& r) { return RandomMagnitude(r, -99, 99, 14); }, nullptr},
        {"log", Deg, [](auto& r) { return RandomMagnitude(r, -99, 99, 14); }, nullptr},
        {"exp", Deg, [](auto& r) { return RandomNumber(r, -200, 200, 12); }, nullptr},
        {"exp10", Deg, [](auto& r) { return RandomNumber(r, -90, 90, 12); }, nullptr},
        {"pow", Deg, [](auto& r) { return RandomNumber(r, 0.1, 100, 10); },
         [](auto& r) { return RandomNumber(r, -20, 20, 8); }},
        {"cbrt", Deg, [](auto& r) { return RandomMagnitude(r, -90, 90, 14); }, nullptr},
    };
    // The fixed seed lets a failure be repeated with the same library. The draws come in sequence
    // from one generator, so adding or reordering a family changes the arguments of those after
    // it.
    std::mt19937_64 rng(20261218);
    int checked = 0;
    for (const RandomFamily& family : families) {
        const Function& f = FunctionNamed(family.function);
        // Deg is selected explicitly here, unlike in FunctionValues, because all families run in
        // one test and the one before may have left another unit.
        Keys(std::string("Shift Menu ") + (family.unit == Deg   ? "1"
                                           : family.unit == Rad ? "2"
                                                                : "3"));
        int64_t slowest = 0;
        for (int i = 0; i < kPerFunction; ++i) {
            const std::string x = Typed(family.x(rng));
            const std::string y = family.y ? Typed(family.y(rng)) : "";
            // AC comes first so that the result of the previous round does not become part of this
            // entry.
            std::string keys = std::string("AC ") + f.before;
            keys += std::string(*f.before ? " " : "") + NumberKeys(x);
            if (!y.empty())
                keys += std::string(" ") + f.between + " " + NumberKeys(y);
            keys += std::string(" ") + f.after;
            Mp mx(x.c_str()), my(y.empty() ? "0" : y.c_str()), out;
            if (f.reference)
                f.reference(out.v, mx.v, my.v);
            else
                TrigReference(family.function, family.unit, out.v, mx.v);
            bool nearTie = false;
            const std::string want = NormText(out.v, &nearTie);
            // Arguments are random, so a near tie is skipped instead of failing the test. The
            // number checked may therefore stay below 12 families × 12 arguments = 144.
            if (nearTie)
                continue;
            m.ResetEventCount();
            const Screen s = Keys(keys);
            EXPECT_EQ(s.result, want) << keys;
            EXPECT_LE(m.LongestEvent(), 150000) << keys;
            slowest = std::max(slowest, m.LongestEvent());
            ++checked;
        }
        std::printf("%8lld instructions at most: %s, random arguments\n",
                    static_cast<long long>(slowest), family.function);
    }
    std::printf("%d random arguments checked\n", checked);
    // Guards against a run in which all arguments were skipped and nothing was compared.
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace fwcalc
