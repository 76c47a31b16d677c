// The fixture of the calculator's key tests: a powered-up machine, keys
// pressed as clicks, and the screen read back (with a failure for anything
// on it that must never be there).
#pragma once

#include "CalcMachine.h"
#include "LcdText.h"

#include <gtest/gtest.h>

#include <string>

namespace fwcalc {

class CalcTest : public ::testing::Test
{
protected:
    void SetUp() override { m.PowerUp(); }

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

public:
    CalcMachine& Machine() { return m; }

protected:
    CalcMachine m;
};

} // namespace fwcalc
