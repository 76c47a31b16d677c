/*
 * Derives the counting condition and the load value from the registers at each call; until Bind,
 * the timer does not count and LoadValue gives 0.
 */
#include "CTimer.h"

#include "CSFRRam.h"
#include "CSystemClock.h"

void CTimer::Bind(CSystemClock& systemClock, CSFRRam& registerFile)
{
    clock = &systemClock;
    registers = &registerFile;
    // Comes after registers is set, since SetOverflow notifies the register file only through that
    // pointer.
    SetOverflow(0);
    count = 0;
}

bool CTimer::IsCounting() const
{
    if (!registers || !clock || registers->GetRawBit(Control(), 3) != 1)
        return false;
    if (description.clockSelectBit >= 0 &&
        registers->GetRawBit(Control(), description.clockSelectBit) != 0)
        return false;
    return clock->GetSubTick() == 1;
}

int32_t CTimer::LoadValue() const
{
    if (!registers)
        return 0;
    return LoadValueOf(registers->TimerStartInputsNow(description.registers));
}

int32_t CTimer::LoadValueOf(const TimerStartInputs& inputs) const
{
    // High 1, low 255 and prescaler 16 give 512 x 16 = 8192.
    const int32_t reload = ((inputs.reloadHigh * 256 + inputs.reloadLow) & 0xFFFF) + 1;
    return reload * description.prescale[inputs.control & 3];
}
