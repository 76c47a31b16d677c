// Timer 1: a down counter paced by the CPU's peripheral tick. It counts
// while T1EN = 1 and the sub tick is set; passing zero reloads it with
// (TRL1 + 1) x prescaler (4, 16, 64, 256 by the
// prescaler field) and raises its overflow flag.
#pragma once

#include "StateAccess.h"

#include "CSFRRam.h"

#include <cstdint>

class CSystemClock;

class CTimer1
{
    friend struct machinestate::Access;

public:
    CTimer1() = default;
    virtual ~CTimer1() = default;

    // Attach to the clock and the register file; clears count and overflow.
    void Bind(CSystemClock& clock, CSFRRam& registerFile);
    // Load the count from the reload and prescaler fields as they are now.
    void Start() { count = LoadValue(); }
    // The enable condition holds and the clock's sub tick is set.
    bool IsCounting() const;
    // One counting step (only while IsCounting()).
    void Count()
    {
        if (count != 0) {
            --count;
            return;
        }
        count = LoadValue();
        SetOverflow(1);
    }
    // `steps` counting steps at once, as many Count() calls would leave the
    // timer, with the reload and prescaler fields as they are now (the
    // idle CPU's rest, in which nothing writes them).
    void CountSteps(int64_t steps)
    {
        if (steps <= count) {
            count -= int32_t(steps > 0 ? steps : 0);
            return;
        }
        // The step at count 0 reloads and overflows; then every load + 1.
        const int64_t load = LoadValue();
        const int64_t afterFirst = (steps - count - 1) % (load + 1);
        count = int32_t(load - afterFirst);
        SetOverflow(1);
    }
    // Returns 1 and clears the flag if an overflow is pending, else 0.
    int32_t TakeOverflow()
    {
        if (overflow != 1)
            return 0;
        SetOverflow(0);
        return 1;
    }
    // Reload value times prescaler, from the primary register storage.
    int32_t LoadValue() const;

    int32_t GetOverflow() const { return overflow; }
    int32_t GetCount() const { return count; }

private:
    // The flag feeds the CPU's interrupt check, which the register file
    // tells about every change.
    void SetOverflow(int32_t flag)
    {
        overflow = flag;
        if (registers)
            registers->NoteChangedInputs(WatchedInput::Interrupt);
    }

    CSFRRam* registers = nullptr;
    CSystemClock* clock = nullptr;
    int32_t overflow = 0;
    int32_t count = 0;
};
