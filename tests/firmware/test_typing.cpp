// Text typed into the calculator through the controller's click queue, as
// the window's Paste types it: the keys of keytext::Parse, each held 50 ms,
// the next pressed at its release, the same key again once it has been up
// long enough for the firmware to see it released.
#include "CalcMachine.h"
#include "LcdText.h"

#include <CEmuCpu.h>
#include <KeyTable.h>
#include <KeyText.h>

#include <gtest/gtest.h>

namespace fwcalc {
namespace {

struct Typed
{
    const char* text;
    const char* ans; // Ans with all its digits
};

const Typed kTyped[] = {
    {"100+1=", "101"},      {"12*(3+4)=", "84"},
    {"77-7=", "70"},        {"1/3=", "0.3333333333333333"},
    {"1e-5*2=", "0.00002"}, {"2^10=", "1024"},
    {"555*11=", "6105"},    {"1000-999==", "1"},
};

class Typing : public ::testing::TestWithParam<Typed>
{
};

TEST_P(Typing, TheTextComputesItsResult)
{
    CalcMachine m;
    m.PowerUp();
    const keytext::Keys keys = keytext::Parse(QString::fromLatin1(GetParam().text));
    ASSERT_TRUE(keys.ok());
    m.Emu().TypeKeys(keys.codes);
    // The machine runs while the clock moves; the queue plays when due.
    for (int ms = 0; m.Emu().KeysPending() && ms < 60000; ++ms) {
        m.RunFor(1000000);
        m.Emu().PlayClicks();
    }
    ASSERT_FALSE(m.Emu().KeysPending());
    ASSERT_TRUE(m.RunUntilWaiting());
    EXPECT_EQ(m.Emu().ResultText().toStdString(), GetParam().ans);
}

// What a screen reader is told: the entry as the display writes it and the
// result as it shows it; "off" once the calculator is off.
TEST(DisplayText, TheEntryAndTheResultAsTheDisplayShowsThem)
{
    CalcMachine m;
    m.PowerUp();
    auto type = [&](const char* text) {
        const keytext::Keys keys = keytext::Parse(QString::fromUtf8(text));
        ASSERT_TRUE(keys.ok()) << text;
        m.Emu().TypeKeys(keys.codes);
        for (int ms = 0; m.Emu().KeysPending() && ms < 60000; ++ms) {
            m.RunFor(1000000);
            m.Emu().PlayClicks();
        }
        ASSERT_TRUE(m.RunUntilWaiting());
    };
    type("2*sqrt(9)=");
    EXPECT_EQ(m.Emu().DisplayText().toStdString(), "entry 2\u00d7\u221a(9), result 6");
    type("1/3=");
    EXPECT_EQ(m.Emu().DisplayText().toStdString(), "entry 1\u00f73, result 0.3333333333");
    m.Emu().TypeKeys({keys::kShift, keys::kAC}); // OFF
    for (int ms = 0; m.Emu().KeysPending() && ms < 60000; ++ms) {
        m.RunFor(1000000);
        m.Emu().PlayClicks();
    }
    m.RunFor(20000000);
    EXPECT_EQ(m.Emu().DisplayText().toStdString(), "off");
}

INSTANTIATE_TEST_SUITE_P(Paste, Typing, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<Typed>& info) {
                             return ScriptName(info.param.text, info.index);
                         });

} // namespace
} // namespace fwcalc
