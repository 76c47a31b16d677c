// The chip's three timers: down counters paced by the CPU's peripheral tick.
// One class template; what sets each timer apart is a row of
// kTimerDescriptions: its registers (CSFRRam's kTimerRegisters) and its
// prescaler values. A timer
// counts while its enable (bit 3 of its control register) is 1, timer 0 only
// while T0CS (bit 2) is 0 as well, and the clock's sub tick is set; passing
// zero reloads it with (reload + 1) x prescaler (by the field in bits 0-1)
// and raises its overflow flag.
//
//   timer    control   reload          prescaler
//   CTimer0  T0CON     TRL0H:TRL0L     1, 4, 16, 64     (T0CS: counts at 0)
//   CTimer1  T1CON     TRL1            4, 16, 64, 256
//   CTimer2  MWTCON    TRL2            1, 2, 4, 8
#pragma once

#include "StateAccess.h"

#include "CSFRRam.h"
#include "CSystemClock.h"

#include <array>
#include <cstdint>

struct TimerDescription
{
    TimerRegisters registers;
    std::array<int32_t, 4> prescale; // by the control register's bits 0-1
    int32_t clockSelectBit;          // counts only while this control bit is 0; -1: none
};

inline constexpr TimerDescription kTimerDescriptions[kTimerCount] = {
    {kTimerRegisters[0], {1, 4, 16, 64}, 2},
    {kTimerRegisters[1], {4, 16, 64, 256}, -1},
    {kTimerRegisters[2], {1, 2, 4, 8}, -1},
};

// One timer of the table: its row is a constant, so that a timer reads its
// own registers as directly as a hand-written one would.
template <int32_t kIndex> class CTimer
{
    friend struct machinestate::Access;

public:
    static constexpr int32_t kNumber = kIndex;

    CTimer() = default;
    virtual ~CTimer() = default;

    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Attach to the clock and the register file; clears count and overflow.
    void Bind(CSystemClock& systemClock, CSFRRam& registerFile)
    {
        clock = &systemClock;
        registers = &registerFile;
        SetOverflow(0);
        count = 0;
    }
    // Load the count from the reload and prescaler fields as they are now.
    void Start() { count = LoadValue(); }
    // Load it as the write of the enable found them (CSFRRam::TimerStart).
    void Start(const TimerStartInputs& inputs) { count = LoadValueOf(inputs); }
    // The enable condition holds and the clock's sub tick is set.
    bool IsCounting() const
    {
        if (!registers || !clock || registers->GetRawBit(kControl, 3) != 1)
            return false;
        if constexpr (kRow.clockSelectBit >= 0) {
            if (registers->GetRawBit(kControl, kRow.clockSelectBit) != 0)
                return false;
        }
        return clock->GetSubTick() == 1;
    }
    // The timer's interrupt enable (bit 4 of its control register).
    bool InterruptEnabled() const { return registers && registers->GetRawBit(kControl, 4); }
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
    int32_t LoadValue() const
    {
        return registers ? LoadValueOf(registers->TimerStartInputsNow(kRow.registers)) : 0;
    }

    int32_t GetOverflow() const { return overflow; }
    int32_t GetCount() const { return count; }

private:
    static constexpr const TimerDescription& kRow = kTimerDescriptions[kIndex];
    static constexpr int32_t kControl = kRow.registers.control;

    static int32_t LoadValueOf(const TimerStartInputs& inputs)
    {
        const int32_t reload = ((inputs.reloadHigh * 256 + inputs.reloadLow) & 0xFFFF) + 1;
        return reload * kRow.prescale[inputs.control & 3];
    }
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

// The timers by their names.
using CTimer0 = CTimer<0>;
using CTimer1 = CTimer<1>;
using CTimer2 = CTimer<2>;
