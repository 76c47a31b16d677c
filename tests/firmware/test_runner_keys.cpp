// The calculator through the headless runner's command, as a developer
// runs it: kv9run with a key script, then the display's text dump and its
// picture, read back with the firmware's fonts.
#include "CalcMachine.h"
#include "LcdText.h"
#include "RunnerTestSupport.h"

#include <HeadlessRunner.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace fwcalc {
namespace {

using runnertest::Outcome;

class RunnerKeys : public runnertest::RunnerTest
{
protected:
    // The screen from the runner's text dump: 64 lines of 192 '#' or '.'.
    static Screen FromText(const QByteArray& text)
    {
        const QList<QByteArray> lines = text.split('\n');
        EXPECT_GE(lines.size(), 64);
        return ReadScreen([&lines](int page, int column) {
            int cell = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int line = page * 8 + bit;
                if (line < lines.size() && column < lines[line].size() &&
                    lines[line][column] == '#')
                    cell |= 1 << bit;
            }
            return cell;
        });
    }

    QTemporaryDir folder;
};

struct Script
{
    const char* keys;
    const char* shown; // the result, or the error message's row
};

class RunnerScripts : public RunnerKeys, public ::testing::WithParamInterface<Script>
{
};

TEST_P(RunnerScripts, TheDisplayShowsTheAnswer)
{
    const Outcome o = Run({CalcMachine::ImageFile(), QStringLiteral("--keys"),
                           QString::fromUtf8(GetParam().keys), QStringLiteral("--lcd-text")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const Screen s = FromText(o.out);
    for (const std::string& f : s.faults)
        ADD_FAILURE() << f;
    const std::string shown = GetParam().shown;
    if (shown.find("ERROR") != std::string::npos)
        EXPECT_EQ(s.rows[1].substr(s.rows[1].find_first_not_of(' ')), shown);
    else
        EXPECT_EQ(s.result, shown);
}

// Between two clicks every key is up for 50 ms, as a finger lifts, so a key
// clicked twice in a row counts twice.
const Script kScripts[] = {
    {"1 0 0 Equ", "100"},
    {"7 7 Equ", "77"},
    {"1 2 Add 3 4 Equ", "46"},
    {"1 Div 3 Equ", "0.3333333333"},
    {"1 Div 3 Mul 3 Equ", "1"},
    {"0 Dot 1 Add 0 Dot 2 Equ", "0.3"},
    {"2 Mul LPar 3 Add 4 RPar Equ", "14"},
    {"2 PowXY 1 0 Equ", "1024"},
    {"1 Div 0 Equ", "Math ERROR"},
    {"1 2 3 4 5 6 7 8 9 Mul 9 8 7 6 5 4 3 2 1 Equ", "1.219326311 x10 17"},
    {"5 Add Equ", "Syntax ERROR"},
    {"7 wait:5 7 Equ", "77"},
};

INSTANTIATE_TEST_SUITE_P(Keys, RunnerScripts, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

class RunnerTyping : public RunnerKeys, public ::testing::WithParamInterface<Script>
{
};

// --type: the text as it would be pasted, typed with the same keys.
TEST_P(RunnerTyping, TheDisplayShowsTheAnswer)
{
    const Outcome o = Run({CalcMachine::ImageFile(), QStringLiteral("--type"),
                           QString::fromUtf8(GetParam().keys), QStringLiteral("--lcd-text")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const Screen s = FromText(o.out);
    for (const std::string& f : s.faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(s.result, GetParam().shown);
}

const Script kTyped[] = {
    {"12*(3+4)=", "84"},
    {"100 + 1 =", "101"},
    {"1e-5*2=", "0.00002"},
    {"2.5E+3/5=", "500"},
    {"-2*3=", "-6"},
    {"2^10-24=", "1000"},
    {"1/3=", "0.3333333333"},
    // Names as written.
    {"sin(30)+ln(100)=", "5.105170186"},
    {"sqrt(2)=", "1.414213562"},
    {"√(2)=", "1.414213562"},
    {"asin(0.5)=", "30"},
    {"cbrt(27)=", "3"},
    {"log(2,8)=", "3"},
    {"exp(1)=", "2.718281828"},
    {"10^(2)=", "100"},
    {"π×2=", "6.283185307"},
    {"2*e=", "5.436563657"},
    {"ln(e)=", "1"},
    {"5!=", "120"},
    {"50×10%=", "5"},
    {"3³-2²=", "23"},
    {"4⁻¹=", "0.25"},
    {"2=Ans*3=", "6"},
    {"(1+2)*3=", "9"},
    {"2^10-1000/8=", "899"},
    // The OPTN list's functions, d/dx and Σ by their names (∫( types
    // SHIFT x; its quadrature runs longer than these runs).
    {"sinh(1)=", "1.175201194"},
    {"cosh(0)=", "1"},
    {"abs(-2)=", "2"},
    {"d/dx(x^3,2)=", "12"},
    {"\u03a3(x,1,100)=", "5050"},
};

INSTANTIATE_TEST_SUITE_P(Text, RunnerTyping, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<Script>& info) {
                             return ScriptName(info.param.keys, info.index);
                         });

// The picture the window would show: every dot of the matrix is a 4 x 4
// square at (1 + 4 column, 41 + 4 line) of the 770 x 312 canvas.
TEST_F(RunnerKeys, ThePictureShowsTheResult)
{
    const QString png = folder.filePath(QStringLiteral("out.png"));
    const Outcome o = Run({CalcMachine::ImageFile(), QStringLiteral("--keys"),
                           QStringLiteral("1 2 Add 3 4 Equ"), QStringLiteral("--lcd-png"), png});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QImage picture(png);
    ASSERT_EQ(picture.size(), QSize(770, 312));
    const Screen s = ReadScreen([&picture](int page, int column) {
        int cell = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int line = page * 8 + bit;
            if (line == 0)
                continue; // the icons are pictures of their own
            if (qGray(picture.pixel(1 + 4 * column + 2, 41 + 4 * line + 2)) < 128)
                cell |= 1 << bit;
        }
        return cell;
    });
    EXPECT_EQ(s.entry, "12+34");
    EXPECT_EQ(s.result, "46");
}

// Without an image argument the runner takes the built-in firmware, which is
// this calculator, word for word.
TEST_F(RunnerKeys, TheBuiltInImageIsTheCalculator)
{
    QFile resource(QStringLiteral(":/Images/Images/Demo.kxm"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    const std::vector<uint16_t>& words = CalcMachine::Image();
    ASSERT_EQ(bytes.size(), 196608);
    ASSERT_EQ(size_t(bytes.size()), words.size() * 2);
    for (size_t k = 0; k < words.size(); ++k)
        ASSERT_EQ(uint8_t(bytes[int(2 * k)]) | uint8_t(bytes[int(2 * k + 1)]) << 8, words[k]) << k;

    const Outcome o = Run({QStringLiteral("--keys"), QStringLiteral("1 2 Add 3 4 Equ"),
                           QStringLiteral("--lcd-text")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(FromText(o.out).result, "46");
}

} // namespace
} // namespace fwcalc
