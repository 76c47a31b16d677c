/*
 * Gates and loads timer 2 through the register file and clock that Bind attaches.
 */
#include "CTimer2.h"

#include "CSFRRam.h"
#include "CSystemClock.h"

void CTimer2::Bind(CSystemClock& systemClock, CSFRRam& registerFile)
{
    clock = &systemClock;
    registers = &registerFile;
    SetOverflow(0);
    count = 0;
}

bool CTimer2::IsCounting() const
{
    return registers && clock && registers->GetT2EN() == 1 && clock->GetSubTick() == 1;
}

int32_t CTimer2::LoadValue() const
{
    static constexpr int32_t kPrescale[4] = {1, 2, 4, 8};
    if (!registers)
        return 0;
    // The mask keeps the index within the four entries; TRL2 = 99 with field 3 gives 100 x 8 =
    // 800.
    return (registers->GetTRL2() + 1) * kPrescale[registers->GetT2PSR() & 3];
}
