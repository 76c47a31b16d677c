// The calculator's memory across closing the emulator, and its last result
// as text with every digit, on the firmware driven pass by pass.
#include "CalcMachine.h"
#include "LcdText.h"

#include <CEmuCpu.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fwcalc {
namespace {

struct Answer
{
    const char* keys;
    const char* text; // Ans with its 16 digits, rounded half away from zero
};

// The references are the exact values rounded to 16 digits.
const Answer kAnswers[] = {
    {"1 2 Add 3 4 Equ", "46"},
    {"1 Div 3 Equ", "0.3333333333333333"},
    {"2 Div 3 Equ", "0.6666666666666667"},
    {"1 Div 7 Equ", "0.1428571428571429"},
    {"Neg 2 Div 8 Equ", "-0.25"},
    {"1 2 3 4 5 6 7 8 9 Mul 9 8 7 6 5 4 3 2 1 Equ", "1.219326311126353E17"},
    {"1 x10 Neg 7 Div 3 Equ", "3.333333333333333E-8"},
    {"1 Div 8 0 0 0 0 Equ", "0.0000125"},
    {"2 PowXY 5 3 Equ", "9007199254740992"},
    {"2 PowXY 6 0 Equ", "1.152921504606847E18"},
    {"5 Sub 5 Equ", "0"},
};

class AnsText : public ::testing::TestWithParam<Answer>
{
};

TEST_P(AnsText, HasEveryDigit)
{
    CalcMachine m;
    m.PowerUp();
    ASSERT_TRUE(m.PressKeys(GetParam().keys));
    EXPECT_EQ(m.Emu().ResultText().toStdString(), GetParam().text);
    m.On(); // ON keeps Ans
    EXPECT_EQ(m.Emu().ResultText().toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Results, AnsText, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

// Copy result with a setup changed or a variable stored (and read back, so
// that it is surely stored): the firmware's check byte covers them too, and
// the result is still copied, with all its digits, as the display shows it.
struct CopiedCase
{
    const char* keys;
    const char* shown;  // the result as the display shows it
    const char* copied; // ResultText
};

const CopiedCase kCopied[] = {
    {"Shift Menu 2 1 2 Add 3 4 Equ", "46", "46"},                          // radians
    {"Shift Menu 3 1 Div 4 Equ", "0.25", "0.25"},                          // grads
    {"Shift Menu 4 3 1 Div 3 Equ", "0.333", "0.3333333333333333"},         // Fix 3
    {"Shift Menu 5 5 2 Div 3 Equ", "6.6667 x10 -1", "0.6666666666666667"}, // Sci 5
    {"1 Equ Shift RCL Neg Alpha Neg Div 8 Equ", "0.125", "0.125"},         // A := 1, then A / 8
    {"2 Equ Shift RCL DMS Alpha DMS Div 8 Equ", "0.25", "0.25"},           // B := 2, then B / 8
    {"3 Equ Shift RCL Inv Alpha Inv Div 8 Equ", "0.375", "0.375"},         // C := 3, then C / 8
    {"4 Equ Shift RCL Sin Alpha Sin Div 8 Equ", "0.5", "0.5"},             // D := 4, then D / 8
    {"5 Equ Shift RCL Cos Alpha Cos Div 8 Equ", "0.625", "0.625"},         // E := 5, then E / 8
    {"6 Equ Shift RCL Tan Alpha Tan Div 8 Equ", "0.75", "0.75"},           // F := 6, then F / 8
    {"7 Equ Shift RCL RPar Alpha RPar Div 8 Equ", "0.875", "0.875"},       // X := 7, then X / 8
    {"9 Equ Shift RCL SD Alpha SD Div 8 Equ", "1.125", "1.125"},           // Y := 9, then Y / 8
    {"1 Frac 3 Add 1 Frac 6 Equ", "1⌟2", "0.5"},                           // a fraction
    {"2 DMS 1 5 DMS Equ DMS", "2°15°0°", "2.25"},                          // degrees, minutes
};

class CopiedResult : public ::testing::TestWithParam<CopiedCase>
{
};

TEST_P(CopiedResult, IsTheResultShown)
{
    CalcMachine m;
    m.PowerUp();
    ASSERT_TRUE(m.PressKeys(GetParam().keys));
    EXPECT_EQ(ReadScreen(m).result, GetParam().shown);
    EXPECT_EQ(m.Emu().ResultText().toStdString(), GetParam().copied);
}

INSTANTIATE_TEST_SUITE_P(SetupsAndVariables, CopiedResult, ::testing::ValuesIn(kCopied),
                         [](const ::testing::TestParamInfo<CopiedCase>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

TEST(AnsTextAtStart, IsZeroOnAColdStart)
{
    CalcMachine m;
    m.PowerUp();
    EXPECT_EQ(m.Emu().ResultText().toStdString(), "0");
}

// Store in M, compute, close; start again: M and Ans are as they were.
TEST(KeptMemory, MAndAnsSurviveClosing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString memory = folder.filePath(QStringLiteral("memory.kv9m"));
    CalcMachine m;
    m.PowerUp(memory);
    ASSERT_TRUE(m.PressKeys("4 2 M+ 1 Div 3 Equ"));
    m.PowerOff();
    ASSERT_TRUE(QFile::exists(memory));

    m.PowerUp(memory);
    Screen s = ReadScreen(m);
    EXPECT_TRUE(s.memory) << "the M icon";
    EXPECT_EQ(s.entry, "") << "the entry starts empty";
    EXPECT_EQ(m.Emu().ResultText().toStdString(), "0.3333333333333333");
    ASSERT_TRUE(m.PressKeys("RCL M+")); // shows M, which becomes Ans
    EXPECT_EQ(ReadScreen(m).result, "42");
    ASSERT_TRUE(m.PressKeys("Ans Add 1 Equ"));
    EXPECT_EQ(ReadScreen(m).result, "43");
    m.PowerOff();

    // A damaged file: a cold start, M and Ans 0.
    QFile file(memory);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0x1000);
    file.write("x");
    file.close();
    m.PowerUp(memory);
    EXPECT_FALSE(ReadScreen(m).memory);
    EXPECT_EQ(m.Emu().ResultText().toStdString(), "0");
}

} // namespace
} // namespace fwcalc
