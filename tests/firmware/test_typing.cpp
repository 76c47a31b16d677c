// Text typed into the calculator through the controller's click queue, as
// the window's Paste types it: the keys of keytext::Parse, each held 50 ms,
// the next pressed at its release, the same key again once it has been up
// long enough for the firmware to see it released.
#include "CalcMachine.h"
#include "LcdText.h"

#include <CEmuCpu.h>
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

INSTANTIATE_TEST_SUITE_P(Paste, Typing, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<Typed>& info) {
                             return ScriptName(info.param.text, info.index);
                         });

} // namespace
} // namespace fwcalc
