// The system clock: the main tick that gates execution in the main-clock run
// state and the sub tick that gates the sub-clock run state and the timers.
// It is stepped once per drive step of the CPU.
#pragma once

#include "StateAccess.h"

#include <cstdint>

class CSystemClock
{
    friend struct machinestate::Access;

public:
    CSystemClock() = default;
    virtual ~CSystemClock() = default;

    void Step()
    {
        // With the divider of 1 and mode 1 the clock reaches, at its second
        // step, a state that every further step reproduces exactly.
        if (settled)
            return;
        if (mode == 1) {
            ++mainCount;
            mainTick = 0;
            if (mainCount == 2) {
                mainCount = divider != 0 ? divider : 1;
                mainTick = 1;
            }
        }
        if (mode == 1 || mode == 2) {
            ++subCount;
            subTick = 0;
            if (subCount == 1) {
                subCount = 0;
                subTick = 1;
            }
        }
        settled = mode == 1 && divider == 1 && mainCount == 1 && subCount == 0 && mainTick == 1 &&
                  subTick == 1;
    }

    int32_t GetMainTick() const { return mainTick; }
    int32_t GetSubTick() const { return subTick; }
    // Every further step leaves both ticks set and changes nothing.
    bool IsSettled() const { return settled; }

private:
    int32_t divider = 1;
    int32_t mainTick = 0;
    int32_t subTick = 0;
    int32_t mainCount = 0;
    int32_t subCount = 0;
    int32_t mode = 1;
    bool settled = false;
};
