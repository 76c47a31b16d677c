// Timer 0: a down counter paced by the CPU's peripheral tick. It counts
// while T0EN = 1 and T0CS = 0 and the sub tick is set; passing zero reloads it with
// (((TRL0H x 256 + TRL0L) & 0xFFFF) + 1) x prescaler (1, 4, 16, 64 by the
// prescaler field) and raises its overflow flag.
#pragma once

#include "StateAccess.h"

#include "CSFRRam.h"

#include <cstdint>

class CSystemClock;

class CTimer0
{
    friend struct machinestate::Access;

public:
    CTimer0() = default;
    virtual ~CTimer0() = default;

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
