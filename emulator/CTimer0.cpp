/*
 * Gates and loads timer 0 from the current register fields, which Bind must have attached first.
 */
#include "CTimer0.h"

#include "CSFRRam.h"
#include "CSystemClock.h"

void CTimer0::Bind(CSystemClock& systemClock, CSFRRam& registerFile)
{
    clock = &systemClock;
    registers = &registerFile;
    SetOverflow(0);
    count = 0;
}

bool CTimer0::IsCounting() const
{
    return registers && clock && registers->GetT0EN() == 1 && registers->GetT0CS() == 0 &&
           clock->GetSubTick() == 1;
}

int32_t CTimer0::LoadValue() const
{
    static constexpr int32_t kPrescale[4] = {1, 4, 16, 64};
    if (!registers)
        return 0;
    // The + 1 keeps a zero reload from loading 0; 256 with field 2 gives 257 x 16 = 4112.
    const int32_t reload = ((registers->GetTRL0H() * 256 + registers->GetTRL0L()) & 0xFFFF) + 1;
    return reload * kPrescale[registers->GetT0PSR() & 3];
}
