// The display text of a number, and numbers read from the entry's text.
#include "FwMathTest.h"

namespace fwmath {
namespace {

class Text : public FwMathTest
{
protected:
    std::string BankString(int address, int max) const
    {
        // Reads at most max cells. Without a NUL among them the marker is added, so a text that
        // was never ended fails the comparison instead of passing by chance.
        std::string s;
        for (int i = 0; i < max; ++i) {
            const int c = m.Banked(kWorkBank, address - kBankedFirst + i);
            if (c == 0)
                return s;
            s += char(c);
        }
        return s + "<no NUL>";
    }

    struct Shown
    {
        int status;
        std::string text, exponentText;
        int length, scientific, exponent;
    };

    Shown Format(const Dec& x)
    {
        const Outcome o = Run("fp_fmt", x);
        // Formatting must not alter the number, so each use of this helper checks that as well.
        EXPECT_EQ(o.value, x) << "fp_fmt changed FA";
        Shown s;
        s.status = o.status;
        s.text = BankString(firmware::FP_FMT_STR, 24);
        s.exponentText = BankString(firmware::FP_FMT_ESTR, 5);
        s.length = m.Banked(kWorkBank, firmware::FP_FMT_LEN - kBankedFirst);
        s.scientific = m.Banked(kWorkBank, firmware::FP_FMT_SCI - kBankedFirst);
        // The exponent is a signed byte: 0x9D = 157 becomes -99.
        s.exponent = int(int8_t(m.Banked(kWorkBank, firmware::FP_FMT_EXP - kBankedFirst)));
        return s;
    }

    // The text goes into bank 8 (and on), where the firmware's entry would
    // keep it.
    Outcome Parse(const std::string& text)
    {
        const int bank = 8, offset = 0x10;
        // Running up to and including text.size() writes the closing NUL too.
        for (size_t i = 0; i <= text.size(); ++i) {
            const int cell = offset + int(i);
            // A bank has 128 cells, so a text of 112 or more characters goes on in the next one:
            // with offset 16, index 112 is cell 128, which is cell 0 of bank 9.
            m.SetBanked(bank + cell / 128, cell % 128, i < text.size() ? text[i] : 0);
        }
        // The text pointer is passed in two cells: the bank in 0x05 and the offset with bit 7 set
        // in 0x04, here 0x90.
        m.SetData(0x05, bank);
        m.SetData(0x04, 0x80 | offset);
        // The number in FA before the call. A failed parse must leave it there, which is why the
        // tests below hand -7 to Matches.
        const Packed before = Pack(D("-7"));
        return RunPacked("fp_parse", before, Packed{});
    }
};

struct FormatCase
{
    const char* x;
    const char* text;
    int exponent; // 0: fixed notation
};

// clang-format off
const FormatCase kFormats[] = {
    {"46", "46", 0},
    {"0.3333333333333333", "0.3333333333", 0},
    {"0.9999999999999999", "1", 0},
    {"0.3", "0.3", 0},
    {"14", "14", 0},
    {"1024", "1024", 0},
    {"121932631112635269", "1.219326311", 17},
    {"1.414213562373095", "1.414213562", 0},
    {"0", "0", 0},
    {"-0.3333333333333333", "-0.3333333333", 0},
    {"100", "100", 0},
    {"100000", "100000", 0},
    {"1.5", "1.5", 0},
    {"-2.5e-5", "-0.000025", 0},
    {"123456789.1", "123456789.1", 0},
    {"123456789.15", "123456789.2", 0},
    {"9999999999", "9999999999", 0},
    {"9999999999.4", "9999999999", 0},
    {"9999999999.5", "1", 10},
    {"1e10", "1", 10},
    {"-1e10", "-1", 10},
    {"1e-9", "0.000000001", 0},
    {"1.234567891e-9", "0.000000001234567891", 0},
    {"-1.2345678915e-9", "-0.000000001234567892", 0},
    {"9.9999999995e-10", "0.000000001", 0},
    {"9.9999999994e-10", "9.999999999", -10},
    {"1.2e-10", "1.2", -10},
    {"-1.234567891234e-99", "-1.234567891", -99},
    {"5e99", "5", 99},
    {"2.000000000049e50", "2", 50},
};
// clang-format on

TEST_F(Text, DisplayTexts)
{
    for (const FormatCase& c : kFormats) {
        // The notation is chosen after rounding to 10 digits: 9999999999.4 stays fixed, but
        // 9999999999.5 becomes 1 x 10^10. At the small end 9.9999999995e-10 rounds up to 1e-9 and
        // is shown fixed again.
        const Shown s = Format(D(c.x));
        EXPECT_EQ(s.status, kOk) << c.x;
        EXPECT_EQ(s.text, c.text) << c.x;
        // The stored length does not count the NUL.
        EXPECT_EQ(s.length, int(s.text.size())) << c.x;
        EXPECT_EQ(s.scientific, c.exponent != 0 ? 1 : 0) << c.x;
        EXPECT_EQ(s.exponent, c.exponent) << c.x;
        EXPECT_EQ(s.exponentText, c.exponent != 0 ? std::to_string(c.exponent) : "") << c.x;
        // The member Format hides the reference function, hence the qualified name. Checking the
        // reference against the same table backs up its use in the random test.
        const Display ref = fwmath::Format(D(c.x));
        EXPECT_EQ(ref.text, c.text) << "reference for " << c.x;
    }
}

TEST_F(Text, DisplayOfANumberThatRoundsTo1e100IsAnOverflow)
{
    // Ten digits of 9.9999999995e99 round up to 1e100, which is out of range although the number
    // itself is not. Both texts must then be empty.
    for (const char* x : {"9.9999999995e99", "-9.99999999999e99"}) {
        const Shown s = Format(D(x));
        EXPECT_EQ(s.status, kOverflow) << x;
        EXPECT_EQ(s.text, "") << x;
        EXPECT_EQ(s.exponentText, "") << x;
    }
}

TEST_F(Text, RandomDisplayTextsMatchTheReference)
{
    std::mt19937_64 rng(21);
    int failures = 0;
    for (int i = 0; i < 600 && failures < 5; ++i) {
        // Odd rounds stay near the limits of fixed notation. The exponent stops at 98, so rounding
        // up gives at most 1e99 and cannot overflow.
        Dec x = RandomDec(rng, i % 2 ? -12 : -99, i % 2 ? 12 : 98);
        // Keeps the first 10 of the 16 digits and makes the last six 500000 or 499999, a tie or
        // one unit below it, where a wrong rounding rule would show.
        if (i % 3 == 0)
            x.man = x.man / 1000000 * 1000000 + 500000 - (rng() % 2); // at a tie
        const Display want = fwmath::Format(x);
        const Shown got = Format(x);
        if (got.status != kOk || got.text != want.text ||
            got.exponent != (want.scientific ? want.exponent : 0) ||
            got.scientific != (want.scientific ? 1 : 0)) {
            ADD_FAILURE() << ToString(x) << ": \"" << got.text << "\" x10^" << got.exponent
                          << ", expected \"" << want.text << "\" x10^" << want.exponent;
            ++failures;
        }
    }
}

struct ParseCase
{
    const char* text;
    int status;
    const char* want;
};

// clang-format off
const ParseCase kParses[] = {
    {"12", kOk, "12"},
    {"0.1", kOk, "0.1"},
    {".5", kOk, "0.5"},
    {"5.", kOk, "5"},
    {"-3", kOk, "-3"},
    {"00012.500", kOk, "12.5"},
    {"0.000", kOk, "0"},
    {"-0", kOk, "0"},
    {"0E99999", kOk, "0"},
    {"1E5", kOk, "100000"},
    {"1e-5", kOk, "0.00001"},
    {"1E+5", kOk, "100000"},
    {"-1.5E-3", kOk, "-0.0015"},
    {"0.00125E3", kOk, "1.25"},
    {"1E99", kOk, "1e99"},
    {"9.999999999999999E99", kOk, "9.999999999999999e99"},
    {"1E100", kOverflow, ""},
    {"9.9999999999999995E99", kOverflow, ""},
    {"1E99999", kOverflow, ""},
    {"1E-99", kOk, "1e-99"},
    {"10E-100", kOk, "1e-99"},
    {"1E-100", kUnderflow, ""},
    {"0.1E-99", kUnderflow, ""},
    {"1E-99999", kUnderflow, ""},
    {"12345678901234567890", kOk, "1.234567890123457e19"},
    {"1.23456789012345649", kOk, "1.234567890123456"},
    {"1.23456789012345650", kOk, "1.234567890123457"},
    {"-99999999999999995", kOk, "-1e17"},
    {"0.000000000000000000000000012345", kOk, "1.2345e-26"},
    {"", kSyntax, ""},
    {"-", kSyntax, ""},
    {".", kSyntax, ""},
    {"-.", kSyntax, ""},
    {"1.2.3", kSyntax, ""},
    {"1E", kSyntax, ""},
    {"1E-", kSyntax, ""},
    {"E5", kSyntax, ""},
    {"1x", kSyntax, ""},
    {"--1", kSyntax, ""},
    {"1 2", kSyntax, ""},
    {"1E5.5", kSyntax, ""},
    {"1E--5", kSyntax, ""},
};
// clang-format on

TEST_F(Text, ParseTable)
{
    for (const ParseCase& c : kParses) {
        // The table fixes that rounding looks at the digits past the sixteenth, and that the range
        // is judged on the final value: 10E-100 is 1e-99 and fits, 9.9999999999999995E99 rounds up
        // to 1e100 and overflows, and zero takes any exponent.
        const Outcome got = Parse(c.text);
        const RefResult want{c.status, c.status == kOk ? D(c.want) : Dec()};
        EXPECT_TRUE(Matches(want, got, D("-7"))) << "\"" << c.text << "\"";
        const RefResult ref = fwmath::Parse(c.text);
        EXPECT_EQ(ref.status, c.status) << "reference for \"" << c.text << "\"";
        if (c.status == kOk) {
            EXPECT_EQ(ref.value, D(c.want)) << "reference for \"" << c.text << "\"";
        }
    }
}

TEST_F(Text, ParseLeavesThePointerAfterTheText)
{
    Parse("-1.25E3");
    EXPECT_EQ(m.Data(0x05), 8);
    // The text has 7 characters, so an advance of 8 puts the pointer just past the NUL.
    EXPECT_EQ(m.Data(0x04), 0x80 | (0x10 + 8));
}

TEST_F(Text, ParseOfLongTexts)
{
    const std::string zeros(240, '0');
    // The 1 stands at place 241, and E240 brings it back to 0.1. The exponent may therefore be
    // judged only after the zeros are counted, although 240 is far beyond 99.
    EXPECT_TRUE(Matches({kOk, D("0.1")}, Parse("0." + zeros + "1E240"), D("-7")));
    // 99 digits make 1.1e98; the next line has 251 digits, 1.1e250, and must overflow without a
    // counter wrapping.
    EXPECT_TRUE(Matches({kOk, D("1.1e98")}, Parse("11" + std::string(97, '0')), D("-7")));
    EXPECT_TRUE(Matches({kOverflow, Dec()}, Parse("11" + std::string(249, '0')), D("-7")));
    const std::string longest = "1." + std::string(251, '3'); // 253 characters
    EXPECT_TRUE(Matches({kOk, D("1.333333333333333")}, Parse(longest), D("-7")));
    // One character more than the longest text accepted, 253, is a syntax error.
    EXPECT_TRUE(Matches({kSyntax, Dec()}, Parse(longest + "3"), D("-7")));
}

TEST_F(Text, RandomTextsMatchTheReference)
{
    std::mt19937_64 rng(22);
    std::uniform_int_distribution<int> len(1, 24), digit(0, 9), pick(0, 9);
    int failures = 0;
    for (int i = 0; i < 500 && failures < 5; ++i) {
        std::string s;
        if (pick(rng) < 3)
            s += '-';
        const int n = len(rng);
        // In seven of ten texts a point goes before digit 0..n - 1, or after the last digit when
        // dot == n, so ".5" and "5." both occur; -1 means no point.
        const int dot = pick(rng) < 7 ? int(rng() % (n + 1)) : -1;
        for (int k = 0; k < n; ++k) {
            if (k == dot)
                s += '.';
            // Extra zeros make leading and trailing runs of them more common.
            s += char('0' + (pick(rng) < 3 ? 0 : digit(rng)));
        }
        if (dot == n)
            s += '.';
        if (pick(rng) < 5) {
            s += pick(rng) < 5 ? 'E' : 'e';
            const int sign = pick(rng);
            if (sign < 3)
                s += '-';
            else if (sign < 5)
                s += '+';
            // Exponents up to 129 go past the range on both sides, so overflows and underflows
            // come up as well.
            s += std::to_string(rng() % 130);
        }
        const RefResult want = fwmath::Parse(s);
        const Outcome got = Parse(s);
        const ::testing::AssertionResult ok = Matches(want, got, D("-7"));
        if (!ok) {
            ADD_FAILURE() << "\"" << s << "\": " << ok.message();
            ++failures;
        }
    }
}

// The calculator's examples as its evaluator will run them: the entries are
// read with fp_parse, combined, and shown with fp_fmt.
TEST_F(Text, TheCalculatorsExamplesShowWhatTheDisplayMust)
{
    struct Step
    {
        const char* routine; // applied to FA (and FB)
        const char* operand; // read into FB first, or nullptr
    };
    struct Example
    {
        const char* first;
        std::vector<Step> steps;
        int status;
        const char* shown;
        const char* exponent;
    };
    // The steps work on all 16 digits and only the display rounds: 1 / 3 * 3 is 0.9999999999999999
    // and is shown as 1.
    const Example examples[] = {
        {"12", {{"fp_add", "34"}}, kOk, "46", ""},
        {"1", {{"fp_div", "3"}}, kOk, "0.3333333333", ""},
        {"1", {{"fp_div", "3"}, {"fp_mul", "3"}}, kOk, "1", ""},
        {"0.1", {{"fp_add", "0.2"}}, kOk, "0.3", ""},
        {"3", {{"fp_add", "4"}, {"fp_mul", "2"}}, kOk, "14", ""},
        {"2", {{"fp_pow", "10"}}, kOk, "1024", ""},
        {"1", {{"fp_div", "0"}}, kDivideByZero, "", ""},
        {"123456789", {{"fp_mul", "987654321"}}, kOk, "1.219326311", "17"},
        {"2", {{"fp_sqrt", nullptr}}, kOk, "1.414213562", ""},
        {"3", {{"fp_sqr", nullptr}}, kOk, "9", ""},
        {"4", {{"fp_inv", nullptr}}, kOk, "0.25", ""},
        {"-4", {{"fp_sqrt", nullptr}}, kDomain, "", ""},
        {"2", {{"fp_pow", "0.5"}}, kOk, "1.414213562", ""},
        {"1E99", {{"fp_mul", "10"}}, kOverflow, "", ""},
    };
    for (const Example& e : examples) {
        int status = Parse(e.first).status;
        ASSERT_EQ(status, kOk) << e.first;
        for (const Step& s : e.steps) {
            // After an error the remaining steps are dropped, so the status compared below is that
            // of the step that failed.
            if (status != kOk)
                break;
            if (s.operand) {
                // fp_parse puts its number in FA, where the running result is. That is saved
                // first, the operand is moved on to FB, and then the result goes back; in another
                // order one of the two would be lost.
                const Packed a = m.FA();
                ASSERT_EQ(Parse(s.operand).status, kOk) << s.operand;
                m.SetFB(m.FA());
                m.SetFA(a);
            }
            m.Call(s.routine);
            status = m.Acc();
        }
        EXPECT_EQ(status, e.status) << e.first << " " << e.steps[0].routine;
        // After an error nothing is formatted, so shown and exponent stay unused in those
        // examples.
        if (status != kOk)
            continue;
        m.Call("fp_fmt");
        EXPECT_EQ(BankString(firmware::FP_FMT_STR, 24), e.shown) << e.first;
        EXPECT_EQ(BankString(firmware::FP_FMT_ESTR, 5), e.exponent) << e.first;
    }
}

// What the display shows, read back as a number, is the 10-digit rounding.
TEST_F(Text, DisplayTextReadsBackAsTheRoundedNumber)
{
    std::mt19937_64 rng(23);
    for (int i = 0; i < 200; ++i) {
        // As above, exponents up to 98 keep the display's rounding from overflowing.
        const Dec x = RandomDec(rng, -99, 98);
        const Shown s = Format(x);
        ASSERT_EQ(s.status, kOk);
        // The mantissa and the exponent are separate texts, joined here into what fp_parse reads,
        // such as 1.219326311E17.
        const std::string text = s.text + (s.scientific ? "E" + s.exponentText : "");
        const Outcome back = Parse(text);
        ASSERT_EQ(back.status, kOk) << text;
        // Exact equality holds because the text carries all the digits the rounding kept, so
        // reading it back has nothing more to round.
        ASSERT_EQ(back.value, Round10(x).value) << ToString(x) << " shown as " << text;
    }
}

} // namespace
} // namespace fwmath
