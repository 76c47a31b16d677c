/*
 * Gates and loads timer 1 from an enable bit and a single reload register.
 */
#include "CTimer1.h"

#include "CSFRRam.h"
#include "CSystemClock.h"

void CTimer1::Bind(CSystemClock& systemClock, CSFRRam& registerFile)
{
    clock = &systemClock;
    registers = &registerFile;
    SetOverflow(0);
    count = 0;
}

bool CTimer1::IsCounting() const
{
    // The pointer tests come first, so an unbound timer reports false instead of dereferencing
    // null.
    return registers && clock && registers->GetT1EN() == 1 && clock->GetSubTick() == 1;
}

int32_t CTimer1::LoadValue() const
{
    static constexpr int32_t kPrescale[4] = {4, 16, 64, 256};
    if (!registers)
        return 0;
    // TRL1 = 249 with field 1 gives 250 x 16 = 4000.
    return (registers->GetTRL1() + 1) * kPrescale[registers->GetT1PSR() & 3];
}
