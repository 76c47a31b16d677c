// CALC: the entry computed after a prompt for each of its variables, the
// variable x (VarX) and the equation sign (ALPHA CALC), read back from the
// display.
#include "CalcTest.h"

#include <gtest/gtest.h>

#include <string>

namespace fwcalc {
namespace {

class CalcKey : public CalcTest
{
protected:
    static bool IsError(const Screen& s, const char* what)
    {
        return s.rows[1].find(what) != std::string::npos;
    }
};

TEST_F(CalcKey, PromptsEachVariableInTheOrderOfFirstAppearance)
{
    // A² + B with A = 3, B = 4.
    Screen s = Keys("Alpha Neg PowX2 Add Alpha DMS Calc");
    EXPECT_EQ(s.rows[0], "A=0") << "the prompt and A's value";
    EXPECT_EQ(s.result, "");
    s = Keys("3 Equ");
    EXPECT_EQ(s.rows[0], "B=0");
    s = Keys("4 Equ");
    EXPECT_EQ(s.result, "13");
    EXPECT_EQ(s.entry, "A²+B") << "the entry is back";
    // CALC again: the same entry, the values kept by = alone.
    EXPECT_EQ(Keys("Calc").rows[0], "A=3");
    EXPECT_EQ(Keys("Equ").rows[0], "B=4");
    EXPECT_EQ(Keys("Equ").result, "13");
    // A new value replaces the shown one at the first key.
    EXPECT_EQ(Keys("Calc 1 0 Equ").rows[0], "B=4");
    EXPECT_EQ(Keys("Equ").result, "104");
    EXPECT_EQ(Keys("RCL Neg").result, "10") << "A is stored";
}

TEST_F(CalcKey, ValuesAreExpressionsAndVariablesKeepTheirDigits)
{
    Keys("Alpha Neg Mul 3 Calc 1 Div 3 Equ");
    EXPECT_EQ(Show().result, "1") << "A = 1/3 exactly as computed";
    EXPECT_EQ(Keys("Calc").rows[0], "A=0.3333333333");
    EXPECT_EQ(Keys("Equ").result, "1") << "= alone keeps all 16 digits";
    EXPECT_EQ(Keys("AC Alpha Neg Calc Neg 2 Dot 5 x10 Neg 1 2 Equ").result, "-2.5 x10 -12");
    EXPECT_EQ(Keys("Calc").rows[0], "A=⁻2.5ᴇ⁻12");
    EXPECT_EQ(Keys("Equ").result, "-2.5 x10 -12");
}

TEST_F(CalcKey, AnEquationStoresItsValueInItsLeftVariable)
{
    // Y = X + 1 with X = 5: shows 6, stores it in Y.
    Screen s = Keys("Alpha SD Alpha Calc VarX Add 1");
    EXPECT_EQ(s.entry, "Y=X+1");
    EXPECT_EQ(Keys("Calc").rows[0], "X=0");
    EXPECT_EQ(Keys("5 Equ").result, "6");
    EXPECT_EQ(Keys("RCL SD").result, "6") << "Y";
    EXPECT_TRUE(IsError(Keys("AC Alpha SD Alpha Calc VarX Equ"), "Syntax ERROR"))
        << "= computes no equation";
}

TEST_F(CalcKey, VarXIsTheVariableX)
{
    EXPECT_EQ(Keys("VarX").entry, "X");
    Keys("AC 7 Shift RCL VarX");
    EXPECT_EQ(Keys("AC VarX Mul 2 Equ").result, "14");
    EXPECT_EQ(Keys("AC RCL VarX").result, "7");
    EXPECT_EQ(Keys("AC Alpha RPar Equ").result, "7") << "ALPHA ) is the same X";
    m.On();
    EXPECT_EQ(Keys("VarX Equ").result, "7") << "kept across ON";
}

TEST_F(CalcKey, AcLeavesThePromptsWithTheEntryBack)
{
    Keys("Alpha Neg Add Alpha DMS Calc 2");
    EXPECT_EQ(Show().rows[0], "A=2");
    const Screen s = Keys("AC");
    EXPECT_EQ(s.entry, "A+B");
    EXPECT_EQ(s.result, "");
    EXPECT_EQ(Keys("Equ").result, "0") << "A and B as they were";
}

TEST_F(CalcKey, AWrongValueShowsItsErrorAndCanBeMended)
{
    Keys("Alpha Neg Add 1 Calc 1 Div 0 Equ");
    EXPECT_TRUE(IsError(Show(), "Math ERROR"));
    Screen s = Keys("Left");
    EXPECT_EQ(s.rows[0], "A=1÷0") << "back at the division";
    s = Keys("Right Right Right Del 2 Equ");
    EXPECT_EQ(s.result, "1.5") << "A = 1/2; ▶ stops at the end";
    // The prompt's "A=" stays: DEL and ◀ stop after it.
    Keys("Calc Del Del Del Left Left 4 Equ");
    EXPECT_EQ(Show().result, "5");
}

TEST_F(CalcKey, KeysThatWouldLeaveTheEntryWaitDuringAPrompt)
{
    Keys("1 Add 1 Equ AC Alpha Neg Calc");
    EXPECT_EQ(Keys("Up").rows[0], "A=0") << "no history";
    EXPECT_EQ(Keys("Calc").rows[0], "A=0");
    EXPECT_EQ(Keys("Down Shift RCL M+ SD").rows[0], "A=0");
    EXPECT_EQ(Keys("Equ").result, "0");
    EXPECT_EQ(Keys("AC Calc").entry, "") << "CALC on an empty entry does nothing";
    EXPECT_EQ(Keys("2 Calc").result, "2") << "no variables: computed at once";
}

} // namespace
} // namespace fwcalc
