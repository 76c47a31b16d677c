// The key strobe output, inline in the engine and the runners' refresh
// (CPU-internal: only the CPU's own files include it).
#pragma once

#include "CCpu.h"

// The strobe lines follow the strobe control; once they do, they stay right
// until one of their inputs (or the lines themselves) is written again.
inline void CCpu::StrobeOutput()
{
    if (!IsKrt2480())
        return;
    WriteStrobeLines();
    registers.TakeChangedInputs(WatchedInput::Strobe);
}

KRT_ALWAYS_INLINE void CCpu::RefreshStrobeIfChanged()
{
    if (registers.ChangedInputs() & WatchedInput::Strobe)
        StrobeOutput();
}

inline void CCpu::WriteStrobeLines()
{
    if (!registers.GetBitLCDON()) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
        return;
    }
    // SCAN and KE from the primary KEYCON, ST, ALL and the line number as
    // the program sees KEYCON.
    const int32_t keyconPrimary = registers.GetRawRegister(Reg::KEYCON);
    if ((keyconPrimary & 0x40) || !(keyconPrimary & 0x80))
        return;
    const int32_t keycon = registers.GetRegister(Reg::KEYCON);
    if (!(keycon & 0x20))
        return;
    if (keycon & 0x10) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
        return;
    }
    // Exactly the selected strobe line low.
    const int32_t lines = ~(1 << (keycon & 0x0F)) & 0xFFFF;
    registers.SetRegister(Reg::STBL, lines & 0xFF);
    registers.SetRegister(Reg::STBH, lines >> 8);
}
