// The calculator as a user sees it: keys pressed, then what the display
// shows, read back with the firmware's own fonts.
#include "CalcMachine.h"
#include "LcdText.h"

#include <gtest/gtest.h>

#include <string>

namespace fwcalc {
namespace {

class Calculator : public ::testing::Test
{
protected:
    void SetUp() override { m.PowerUp(); }

    // The screen, checked for what must never be there.
    Screen Show()
    {
        Screen s = ReadScreen(m);
        for (const std::string& f : s.faults)
            ADD_FAILURE() << f;
        return s;
    }

    Screen Keys(const std::string& keys)
    {
        EXPECT_TRUE(m.PressKeys(keys)) << keys;
        return Show();
    }

    CalcMachine m;
};

// --- Computing ----------------------------------------------------------------

struct Case
{
    const char* keys;
    const char* entry;  // the entry row as shown after =
    const char* result; // the result, or the error message on the entry row
};

class Results : public Calculator, public ::testing::WithParamInterface<Case>
{
};

TEST_P(Results, ShowsTheResult)
{
    const Case& c = GetParam();
    const Screen s = Keys(c.keys);
    if (std::string(c.result).find("ERROR") != std::string::npos) {
        EXPECT_EQ(s.rows[1], std::string("          ") + (c.result[0] == 'M' ? " " : "") + c.result)
            << c.keys;
        EXPECT_EQ(s.result, "") << c.keys;
    } else {
        EXPECT_EQ(s.entry, c.entry) << c.keys;
        EXPECT_EQ(s.result, c.result) << c.keys;
        EXPECT_EQ(s.cursor, -1) << "no cursor beside a result";
    }
}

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
    {"Sqrt 2 Equ", "√2", "1.414213562"},
    {"Sqrt 1 6 PowX2 Equ", "√16²", "16"},
    {"4 Inv Equ", "4⁻¹", "0.25"},
    {"2 PowXY Neg 2 Equ", "2^⁻2", "0.25"},
    {"2 PowXY 0 Dot 5 Equ", "", "Math ERROR"},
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
    {"1 x10 Neg 9 9 Div 1 0 Equ", "1ᴇ⁻99÷10", "0"},
    {"2 Div 3 Equ", "2÷3", "0.6666666667"},
    {"Neg 2 Div 3 Equ", "⁻2÷3", "-0.6666666667"},
    {"1 Dot 5 Equ", "1.5", "1.5"},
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

INSTANTIATE_TEST_SUITE_P(Keys, Results, ::testing::ValuesIn(kResults));

} // namespace
} // namespace fwcalc
