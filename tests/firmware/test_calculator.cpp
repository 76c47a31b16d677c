// The calculator as a user sees it: keys pressed, then what the display
// shows, read back with the firmware's own fonts.
#include "CalcTest.h"

#include <FirmwareSymbols.h>

#include <gtest/gtest.h>

#include <string>

namespace fwcalc {
namespace {

// Types key scripts on the emulated calculator and compares the screen that results with the
// expected entry, cursor, icons and result. Two tables drive parameterized tests: one pairs
// scripts with results or error messages, the other with an instruction limit for the slowest key
// event. The remaining tests are small stories in which each Keys call carries on from the state
// the previous one left, so their steps cannot be reordered. Where timing matters, a test holds a
// key and advances the machine by nanoseconds instead.
class Calculator : public CalcTest
{
};

// --- Computing ----------------------------------------------------------------

struct Case
{
    const char* keys;
    // Left empty in the rows that end in an error, where it is not compared because the message
    // covers the entry.
    const char* entry;  // the entry row as shown after =
    const char* result; // the result, or the error message on the entry row
};

// Each table row becomes a test of its own, so one wrong result does not hide the rows after it.
class Results : public Calculator, public ::testing::WithParamInterface<Case>
{
};

TEST_P(Results, ShowsTheResult)
{
    const Case& c = GetParam();
    const Screen s = Keys(c.keys);
    // The word ERROR in the expected text chooses the check: a message on the second entry row, or
    // an entry with its result below.
    if (std::string(c.result).find("ERROR") != std::string::npos) {
        // The message is centred on a 32-place row: "Syntax ERROR" has 12 characters and so 10
        // blanks before it, "Math ERROR" has 10 and so 11 blanks, hence the extra one for M.
        EXPECT_EQ(s.rows[1], std::string("          ") + (c.result[0] == 'M' ? " " : "") + c.result)
            << c.keys;
        EXPECT_EQ(s.result, "") << c.keys;
    } else {
        EXPECT_EQ(s.entry, c.entry) << c.keys;
        EXPECT_EQ(s.result, c.result) << c.keys;
        EXPECT_EQ(s.cursor, -1) << "no cursor beside a result";
    }
}

// Neg and Sub type different signs, ⁻ and -, yet both bind more loosely than a power, so either
// way the square of 2 comes out as -4. Open parentheses may stay unclosed at =. Values too small
// for the range are errors and not 0, even halfway through: the square of 1ᴇ⁻60 fails although the
// product with 1ᴇ60 would fit again.
const Case kResults[] = {
    // The examples every calculator must get right.
    {"1 2 Add 3 4 Equ", "12+34", "46"},
    {"1 Div 3 Equ", "1÷3", "0.3333333333"},
    {"1 Div 3 Mul 3 Equ", "1÷3×3", "1"},
    {"0 Dot 1 Add 0 Dot 2 Equ", "0.1+0.2", "0.3"},
    {"2 Mul LPar 3 Add 4 RPar Equ", "2×(3+4)", "14"},
    {"2 PowXY 1 0 Equ", "2^10", "1024"},
    {"1 2 3 4 5 6 7 8 9 Mul 9 8 7 6 5 4 3 2 1 Equ", "123456789×987654321", "1.219326311 x10 17"},
    {"1 Div 0 Equ", "", "Math ERROR"},
    // Precedence, signs and grouping.
    {"2 Add 3 Mul 4 Equ", "2+3×4", "14"},
    {"2 Sub 3 Sub 4 Equ", "2-3-4", "-5"},
    {"8 Div 4 Div 2 Equ", "8÷4÷2", "1"},
    {"2 PowXY 3 PowXY 2 Equ", "2^3^2", "512"},
    {"Neg 2 PowX2 Equ", "⁻2²", "-4"},
    {"Sub 2 PowXY 2 Equ", "-2^2", "-4"},
    {"2 Mul Neg 3 Equ", "2×⁻3", "-6"},
    {"2 LPar 3 Add 4 Equ", "2(3+4", "14"},
    {"LPar LPar LPar LPar LPar LPar LPar LPar LPar LPar LPar 1 Add 2 RPar Mul 3 Equ",
     "(((((((((((1+2)×3", "9"},
    {"LPar 2 Add 3 RPar LPar 4 RPar Equ", "(2+3)(4)", "20"},
    // The functions.
    {"3 PowX2 Equ", "3²", "9"},
    {"Sqrt 2 Equ", "√(2", "1.414213562"},
    {"Sqrt 1 6 PowX2 Equ", "√(16²", "16"},
    {"4 Inv Equ", "4⁻¹", "0.25"},
    {"2 PowXY Neg 2 Equ", "2^⁻2", "0.25"},
    {"2 PowXY 0 Dot 5 Equ", "2^0.5", "1.414213562"},
    {"Sqrt Neg 4 Equ", "", "Math ERROR"},
    {"0 Inv Equ", "", "Math ERROR"},
    // Numbers and the display's notation.
    {"1 x10 Neg 5 Equ", "1ᴇ⁻5", "0.00001"},
    {"1 x10 Neg 1 0 Equ", "1ᴇ⁻10", "1 x10 -10"},
    {"x10 3 Equ", "ᴇ3", "1000"},
    {"1 x10 1 0 Equ", "1ᴇ10", "1 x10 10"},
    {"9 9 9 9 9 9 9 9 9 9 Equ", "9999999999", "9999999999"},
    {"9 x10 9 9 Mul 1 0 Equ", "", "Math ERROR"},
    {"1 x10 9 9 Mul 1 0 Equ", "", "Math ERROR"},
    {"1 x10 Neg 9 9 Div 1 0 Equ", "", "Math ERROR"},
    {"1 x10 Neg 1 0 0 Equ", "", "Math ERROR"},
    {"1 x10 Neg 6 0 PowX2 Mul 1 x10 6 0 Equ", "", "Math ERROR"},
    {"1 x10 Neg 9 9 Equ", "1ᴇ⁻99", "1 x10 -99"},
    {"9 x10 9 9 Equ", "9ᴇ99", "9 x10 99"},
    {"2 Div 3 Equ", "2÷3", "0.6666666667"},
    {"Neg 2 Div 3 Equ", "⁻2÷3", "-0.6666666667"},
    {"1 Dot 5 Equ", "1.5", "1.5"},
    {"Neg 1 Dot 5 x10 Neg 2 0 Equ", "⁻1.5ᴇ⁻20", "-1.5 x10 -20"},
    {"Neg 1 Dot 2 3 4 5 6 7 8 9 1 2 x10 Neg 9 Equ", "⁻1.2345678912ᴇ⁻9", "-0.000000001234567891"},
    {"9 9 9 9 9 9 9 9 9 9 Dot 5 Equ", "9999999999.5", "1 x10 10"},
    {"9 Dot 9 9 9 9 9 9 9 9 9 9 9 x10 9 9 Equ", "", "Math ERROR"},
    {"Dot 5 Equ", ".5", "0.5"},
    // Syntax errors.
    {"5 Add Equ", "", "Syntax ERROR"},
    {"LPar RPar Equ", "", "Syntax ERROR"},
    {"2 RPar Equ", "", "Syntax ERROR"},
    {"1 Dot 2 Dot 3 Equ", "", "Syntax ERROR"},
    {"Mul 2 Equ", "", "Syntax ERROR"},
    {"2 Neg 3 Equ", "", "Syntax ERROR"},
    {"1 x10 Equ", "", "Syntax ERROR"},
};

INSTANTIATE_TEST_SUITE_P(Keys, Results, ::testing::ValuesIn(kResults),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The index keeps names apart when two scripts would give the same
                             // one.
                             return ScriptName(info.param.keys, info.index);
                         });

// --- The entry line -------------------------------------------------------------

TEST_F(Calculator, StartsWithAnEmptyEntryAndTheCursor)
{
    const Screen s = Show();
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.result, "");
    EXPECT_FALSE(s.shift || s.alpha || s.memory);
    EXPECT_EQ(m.RunState(), CCpu::Idle) << "waits for a key in the idle state";
}

TEST_F(Calculator, TypedKeysShowOnTheEntryRows)
{
    Screen s = Keys("1 2 Add 3 4");
    EXPECT_EQ(s.entry, "12+34");
    EXPECT_EQ(s.cursor, 5);
    EXPECT_EQ(s.result, "");
    s = Keys("Mul LPar Sqrt 2 RPar PowX2 Sub Ans Div Alpha M+ x10 Neg 3 Inv Dot PowXY");
    EXPECT_EQ(s.entry, "12+34×(√(2)²-Ans÷Mᴇ⁻3⁻¹.^");
    // The 24 places are not bytes: √( takes two and Ans three, while ², ᴇ, ⁻ and ⁻¹ take one each.
    EXPECT_EQ(s.cursor, 24);
}

TEST_F(Calculator, CursorEditing)
{
    Screen s = Keys("1 2 3 Left Left 9");
    EXPECT_EQ(s.entry, "1923");
    EXPECT_EQ(s.cursor, 2);
    s = Keys("Del");
    EXPECT_EQ(s.entry, "123");
    EXPECT_EQ(s.cursor, 1);
    s = Keys("Left Del");
    EXPECT_EQ(s.entry, "123") << "nothing before the cursor to delete";
    EXPECT_EQ(s.cursor, 0);
    s = Keys("Left");
    EXPECT_EQ(s.cursor, 3) << "left from the start wraps to the end";
    s = Keys("Right");
    EXPECT_EQ(s.cursor, 0) << "right from the end wraps to the start";
    // From place 0 the cursor goes to 2, the two DELs remove the 2 and the 1, and the 4 lands
    // before the 3.
    s = Keys("Right Right Del Del 4 Equ");
    EXPECT_EQ(s.entry, "43");
    EXPECT_EQ(s.result, "43");
}

TEST_F(Calculator, AnsTakesThreePlacesAndIsDeletedWhole)
{
    Screen s = Keys("2 Ans 5");
    EXPECT_EQ(s.entry, "2Ans5");
    EXPECT_EQ(s.cursor, 5);
    // Left steps over the 5 to place 4, just behind Ans; one DEL then removes three places and
    // leaves the cursor at 1.
    s = Keys("Left Del");
    EXPECT_EQ(s.entry, "25");
    EXPECT_EQ(s.cursor, 1);
}

TEST_F(Calculator, TheEntryHoldsAtMost127Characters)
{
    // Three presses more than fit, in groups of nine ones and a plus; the surplus must be ignored
    // without harming the entry.
    for (int i = 0; i < 130; ++i)
        ASSERT_TRUE(m.Press(i % 10 == 9 ? "Add" : "1"));
    Screen s = Show();
    // Counting bytes works here because the entry holds only ASCII digits and plus signs.
    EXPECT_EQ(s.entry.size(), 127u);
    EXPECT_EQ(s.cursor, 127);
    // Three full rows of 32 make 96 places, which leaves 31 of the 127 characters for the last
    // one.
    EXPECT_EQ(s.rows[3].size(), 31u) << "the last row keeps a place for the cursor";
    // The entry is twelve times "111111111+" and then seven ones. Deleting one of those leaves
    // 111111, so the sum is 12 × 111111111 + 111111 = 1333444443.
    s = Keys("Left Left Del Equ");
    EXPECT_EQ(s.result, "1333444443") << s.entry;
}

TEST_F(Calculator, AHeldKeyGivesOneKeyEvent)
{
    ASSERT_TRUE(m.Hold("7"));
    // Long enough for a repeating key to repeat several times, so a single 7 shows that digits do
    // not.
    m.RunFor(1000000000); // a second
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting());
    EXPECT_EQ(Show().entry, "7");
    EXPECT_EQ(Keys("7 7").entry, "777") << "each click of the same key counts";
}

TEST_F(Calculator, CursorKeysRepeatAfterHalfASecond)
{
    Keys("1 2 3 4 5 6 7 8 9");
    ASSERT_TRUE(m.Hold("Left"));
    m.RunFor(400000000);
    // Read while Left is still down, before the first repeat is due.
    EXPECT_EQ(ReadScreen(m).cursor, 8) << "one step at first";
    m.RunFor(350000000); // 0.75 s held: repeats at 0.5, 0.6 and 0.7 s
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting());
    // One step and three repeats take the cursor from 9 to 5.
    EXPECT_EQ(Show().cursor, 5);
    ASSERT_TRUE(m.Hold("Right"));
    m.RunFor(650000000); // a step, then repeats at 0.5 and 0.6 s
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting());
    // One step and two repeats bring it from 5 back to 8.
    EXPECT_EQ(Show().cursor, 8);
    ASSERT_TRUE(m.Hold("Del"));
    m.RunFor(1000000000);
    m.Release();
    ASSERT_TRUE(m.RunUntilWaiting());
    const Screen s = Show();
    // The DEL at place 8 removes the 8 alone, although the key was down for a whole second.
    EXPECT_EQ(s.entry, "12345679") << "DEL does not repeat";
    EXPECT_EQ(s.cursor, 7);
}

TEST_F(Calculator, TheCursorBlinksWhileTheCpuIdles)
{
    Keys("5");
    EXPECT_EQ(ReadScreen(m).cursor, 1);
    // The cursor changes about every half second, so 0.6 s falls in the dark phase and 1.1 s in
    // the next lit one.
    m.RunFor(600000000);
    EXPECT_EQ(ReadScreen(m).cursor, -1) << "off after about half a second";
    EXPECT_EQ(m.RunState(), CCpu::Idle);
    m.RunFor(500000000);
    EXPECT_EQ(ReadScreen(m).cursor, 1) << "and on again";
    EXPECT_EQ(Show().entry, "5");
}

// --- Results and Ans ------------------------------------------------------------

TEST_F(Calculator, AnOperatorAfterAResultStartsWithAns)
{
    Screen s = Keys("1 2 Add 3 4 Equ Mul 2");
    EXPECT_EQ(s.entry, "Ans×2");
    EXPECT_EQ(s.result, "") << "the old result goes when editing starts";
    s = Keys("Equ");
    EXPECT_EQ(s.result, "92");
    // A key that works on what stands before it, such as the square, also puts Ans first: 92² is
    // 8464.
    s = Keys("PowX2 Equ");
    EXPECT_EQ(s.entry, "Ans²");
    EXPECT_EQ(s.result, "8464");
    s = Keys("Equ");
    EXPECT_EQ(s.result, "71639296") << "= again works on the new Ans";
}

TEST_F(Calculator, ADigitAfterAResultStartsANewEntry)
{
    Screen s = Keys("5 Add 5 Equ 7");
    EXPECT_EQ(s.entry, "7");
    EXPECT_EQ(s.cursor, 1);
    // Ans is still 10 here, because the 7 was only typed and not computed.
    EXPECT_EQ(Keys("Add Ans Equ").result, "17");
}

TEST_F(Calculator, CursorKeysAfterAResultEditTheEntry)
{
    // Left opens the entry with the cursor at its end, so the 3 makes 1+23.
    EXPECT_EQ(Keys("1 Add 2 Equ Left 3 Equ").result, "24");
    // Right opens it with the cursor at the start, so the 5 makes 51+23.
    EXPECT_EQ(Keys("Right 5 Equ").result, "74");
    // The first DEL after a result only returns to editing at the end; it deletes nothing.
    Screen s = Keys("Del");
    EXPECT_EQ(s.entry, "51+23");
    EXPECT_EQ(s.cursor, 5);
    EXPECT_EQ(s.result, "");
}

TEST_F(Calculator, AcClearsTheEntryAndTheResult)
{
    Screen s = Keys("1 Add 2 Equ AC");
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(s.result, "");
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(Keys("Ans Equ").result, "3") << "AC keeps Ans";
    EXPECT_EQ(Keys("AC Equ").result, "") << "= on an empty entry does nothing";
}

// --- Errors ---------------------------------------------------------------------

TEST_F(Calculator, LeftAfterAMathErrorReturnsToTheError)
{
    Screen s = Keys("1 Add 1 Div 0 Equ");
    EXPECT_EQ(s.rows[1], "           Math ERROR");
    EXPECT_EQ(s.cursor, -1);
    s = Keys("5");
    EXPECT_EQ(s.rows[1], "           Math ERROR") << "other keys wait for AC, Left or Right";
    s = Keys("Left");
    EXPECT_EQ(s.entry, "1+1÷0");
    // Places count from 0, so in 1+1÷0 the ÷ stands at 3.
    EXPECT_EQ(s.cursor, 3) << "at the division that failed";
    // Two steps right reach the end, DEL takes the 0 away, and 1+1÷4 is computed.
    s = Keys("Right Right Del 4 Equ");
    EXPECT_EQ(s.entry, "1+1÷4");
    EXPECT_EQ(s.result, "1.25");
}

TEST_F(Calculator, RightAfterASyntaxErrorReturnsToTheError)
{
    Screen s = Keys("2 Mul RPar 3 Equ");
    EXPECT_EQ(s.rows[1], "          Syntax ERROR");
    s = Keys("Right");
    EXPECT_EQ(s.entry, "2×)3");
    EXPECT_EQ(s.cursor, 2) << "at the parenthesis";
    // The cursor stands before the parenthesis, so it has to step over it before DEL can remove
    // it, which leaves 2×3.
    EXPECT_EQ(Keys("Right Del Equ").result, "6");
    s = Keys("AC 5 Add Equ Left");
    EXPECT_EQ(s.entry, "5+");
    EXPECT_EQ(s.cursor, 2) << "the missing operand at the end";
}

TEST_F(Calculator, AcAfterAnErrorClearsTheEntry)
{
    Screen s = Keys("Sqrt Neg 1 Equ AC");
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(Keys("2 Add 2 Equ").result, "4");
}

TEST_F(Calculator, AFailedComputationKeepsAns)
{
    // The 42 is computed first so that Ans holds something the failed division could overwrite.
    Keys("4 2 Equ 1 Div 0 Equ AC");
    EXPECT_EQ(Keys("Ans Equ").result, "42");
}

// --- Memory, SHIFT and ALPHA ----------------------------------------------------

TEST_F(Calculator, MemoryAddsSubtractsAndRecalls)
{
    Screen s = Keys("2 Add 3 M+");
    EXPECT_EQ(s.result, "5") << "M+ computes the entry first";
    EXPECT_TRUE(s.memory) << "the M icon while M is not 0";
    s = Keys("Alpha M+ Mul 2 Equ");
    EXPECT_EQ(s.entry, "M×2");
    EXPECT_EQ(s.result, "10");
    Keys("Shift M+"); // M - Ans: 5 - 10
    EXPECT_FALSE(Show().shift);
    // This recall also makes Ans -5, which is why the next subtraction brings M to exactly 0.
    EXPECT_EQ(Keys("Alpha M+ Equ").result, "-5");
    s = Keys("Shift M+"); // M - Ans: -5 - -5
    EXPECT_FALSE(s.memory) << "M is 0 again";
    EXPECT_EQ(Keys("Alpha M+ Equ").result, "0");
}

TEST_F(Calculator, ShiftAndAlphaLightTheirIconsForOneKey)
{
    Screen s = Keys("Shift");
    EXPECT_TRUE(s.shift);
    EXPECT_FALSE(s.alpha);
    s = Keys("Alpha");
    EXPECT_FALSE(s.shift) << "ALPHA replaces SHIFT";
    EXPECT_TRUE(s.alpha);
    s = Keys("Alpha");
    EXPECT_FALSE(s.alpha) << "pressed again it goes off";
    // SHIFT is used up by the next key even when that key, like 3 here, just types its digit.
    s = Keys("Shift 3");
    EXPECT_FALSE(s.shift);
    EXPECT_EQ(s.entry, "3");
    EXPECT_EQ(s.cursor, 1);
}

// --- Off and ON -----------------------------------------------------------------

TEST_F(Calculator, ShiftAcTurnsOffAndOnKeepsAnsAndM)
{
    // Leaves 7 in M and 15 in Ans, which add up to the 22 checked at the end.
    Keys("7 M+ 1 2 Add 3 Equ");
    Keys("Shift AC");
    EXPECT_EQ(m.RunState(), CCpu::Sleeping);
    EXPECT_TRUE(m.DisplayBlank());
    EXPECT_EQ(Show().entry, "");
    // The press goes straight to the machine and is followed by a fixed 0.1 s, since the test
    // expects the sleeping CPU not to react.
    m.Press("5");
    m.RunFor(100000000);
    EXPECT_EQ(m.RunState(), CCpu::Sleeping) << "only ON wakes it";
    m.On();
    Screen s = Show();
    EXPECT_EQ(s.entry, "");
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.result, "");
    EXPECT_TRUE(s.memory);
    EXPECT_EQ(Keys("Ans Add Alpha M+ Equ").result, "22");
}

TEST_F(Calculator, OnWhileRunningIsAWarmStart)
{
    Keys("6 Mul 7 Equ 1 2");
    m.On();
    EXPECT_EQ(Show().entry, "") << "the entry is cleared";
    EXPECT_EQ(Keys("Ans Equ").result, "42");
}

TEST_F(Calculator, OnWithoutTheSignatureIsAColdStart)
{
    // With 9 in M and 8 in Ans, a warm start would give 17 at the end; the expected 0 shows that
    // both were cleared.
    Keys("9 M+ 8 Equ");
    // One changed byte is enough for ON to distrust what the RAM holds. It must be written before
    // On, which is when the signature matters.
    m.WriteBank0(firmware::SIG, 0); // the signature's first byte
    m.On();
    const Screen s = Show();
    EXPECT_FALSE(s.memory);
    EXPECT_EQ(Keys("Ans Add Alpha M+ Equ").result, "0");
}

} // namespace
} // namespace fwcalc

namespace fwcalc {
namespace {

// --- Instruction budget -----------------------------------------------------------

struct Budget
{
    const char* keys;
    // The limit is for one event and not for the script as a whole, so a long script gets no more
    // room than a short one.
    int64_t most; // instructions of the slowest key event
};

class Budgets : public Calculator, public ::testing::WithParamInterface<Budget>
{
};

TEST_P(Budgets, EveryKeyEventStaysWithinItsInstructions)
{
    // Starts the count afresh, so that the longest event comes from this script and not from what
    // ran before it.
    m.ResetEventCount();
    Keys(GetParam().keys);
    std::printf("%8lld instructions: %s\n", static_cast<long long>(m.LongestEvent()),
                GetParam().keys);
    EXPECT_LE(m.LongestEvent(), GetParam().most) << GetParam().keys;
    // A counter that recorded nothing would pass the upper limit, so 0 has to fail here.
    EXPECT_GT(m.LongestEvent(), 0);
}

// The first rows stress plain arithmetic with long operands, a large power and an error; the later
// ones go through conversions and the history under a tighter limit.
const Budget kBudgets[] = {
    {"1 2 Add 3 4 Equ", 200000},
    {"1 2 3 4 5 6 7 8 9 Mul 9 8 7 6 5 4 3 2 1 Equ", 200000},
    {"1 Div 3 Mul 3 Equ", 200000},
    {"Sqrt 2 Equ", 200000},
    {"1 Dot 0 0 0 0 1 PowXY 9 9 9 9 9 Equ", 200000},
    {"9 Dot 9 9 9 9 9 9 9 9 9 9 9 9 9 9 x10 9 9 Mul 1 Dot 0 0 0 0 0 0 0 0 0 0 1 Equ", 200000},
    {"1 x10 Neg 9 Equ", 200000},
    {"1 Div 0 Equ Left", 200000},
    // Formats, fractions, degrees-minutes-seconds, lists and the history.
    {"Shift Menu 4 9 2 Div 3 Equ", 150000},
    {"Shift Menu 5 0 1 Div 7 Equ Eng Eng Eng Shift Eng", 150000},
    {"Neg 9 9 9 9 9 9 Dot 9 9 9 Equ DMS", 150000},
    {"1 2 DMS 3 0 DMS 1 5 Dot 5 DMS Equ DMS", 150000},
    {"1 Frac 3 Add 2 Frac 1 Frac 4 Equ Shift SD SD", 150000},
    {"1 2 3 4 Frac 9 9 9 7 Add 1 Frac 9 9 9 9 Equ Shift SD", 150000},
    {"1 Frac 3 Mul Shift x10 Equ SD", 150000},
    {"1 Add 2 Equ 3 Add 4 Equ Up Up Down Shift RCL Neg RCL Neg", 150000},
    {"Shift 0 1 Div 3 RPar Equ Shift Dot Equ", 150000},
};

INSTANTIATE_TEST_SUITE_P(Keys, Budgets, ::testing::ValuesIn(kBudgets),
                         [](const ::testing::TestParamInfo<Budget>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

} // namespace
} // namespace fwcalc
