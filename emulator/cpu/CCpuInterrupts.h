// The key strobe output and the work after an instruction that wrote its
// inputs or a timer's enable, inline in the engine (CPU-internal: only the
// CPU's own files include it).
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

// After an instruction: the strobe output when one of its inputs was
// written, the timers when a write set an enable.
KRT_ALWAYS_INLINE void CCpu::FollowWrites()
{
    const uint32_t changed = registers.ChangedInputs() & kFollowedWrites;
    if (changed == 0)
        return;
    if (changed & WatchedInput::Strobe)
        StrobeOutput();
    if (changed & WatchedInput::TimerStart)
        StartTimers();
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
