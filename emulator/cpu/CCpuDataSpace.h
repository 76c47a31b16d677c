// The data address space as the executors and the engine use it, inline:
// plain and indirect reads and writes with the pointer steps, the operand
// reads of the instruction set, and the stack's push and pop
// (CPU-internal: only the CPU's own files include it). The rarer side
// effects and the public accessors are in CCpuDataSpace.cpp.
#pragma once

#include "CCpu.h"

// PTRCON bits.
namespace PtrconBit {
constexpr int32_t kFsr0PE = 0, kFsr1PE = 1, kLcdPE = 2, kFsr2PE = 3;
constexpr int32_t kFsr0Up = 4, kFsr1Up = 5, kLcdUp = 6, kFsr2Up = 7;
} // namespace PtrconBit

// ---------------------------------------------------------------------------
// Stack
// ---------------------------------------------------------------------------

// The stack's 256 cells start at bank bankCount - 1. A push stores the low
// byte above the high part and moves STKPTR down by 2; the cell of the high
// part keeps the whole value shifted right by 8, so bit 16 of an address
// survives.
KRT_ALWAYS_INLINE void CCpu::PushAddress(int32_t value)
{
    const int32_t s = registers.GetSTKPTR();
    const int32_t a = (s - 1) & 0xFF;
    StoreStackLowByte(a, value);
    bankedRam[StackIndex(a - 1)] = value >> 8;
    registers.SetSTKPTR(a - 1);
}

// The low byte goes in as a data write at 0x80 + offset with BSR0 set to
// the cell's bank for that write (SetRegisterInBank): the bank register's
// rule bounds the bank, and BSR0 gets its own value back, which only the
// rule could change.
KRT_ALWAYS_INLINE void CCpu::StoreStackLowByte(int32_t cell, int32_t value)
{
    if (!IsKrt2480())
        return;
    const int32_t linear = (bankCount - 1) * kBankSize + cell;
    const int32_t bank = registers.BoundedBank(linear >> 7);
    bankedRam[BankedIndex(bank, 0x80 + (linear & 0x7F))] = value & 0xFF;
    const int32_t saved = registers.GetBSR0();
    if (registers.BoundedBank(saved) != saved)
        registers.SetBSR0(saved);
}

KRT_ALWAYS_INLINE int32_t CCpu::PopAddress()
{
    const int32_t s = registers.GetSTKPTR();
    const uint32_t high = uint32_t(bankedRam[StackIndex(s)]);
    const uint32_t low = uint32_t(bankedRam[StackIndex(s + 1)]) & 0xFF;
    registers.SetSTKPTR(s + 2);
    return int32_t(high * 256 + low);
}

// ---------------------------------------------------------------------------
// Registers and RAM
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::StepFsr0()
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> PtrconBit::kFsr0PE) & 1))
        return;
    const int32_t fsr = registers.GetRegister(Reg::FSR0);
    registers.SetFSR0(((ptrcon >> PtrconBit::kFsr0Up) & 1) ? (fsr + 1) & 0xFF : (fsr - 1) & 0xFF);
}

// FSR1/FSR2 walk 0x80..0xFF and carry into their bank register at the ends.
KRT_ALWAYS_INLINE void CCpu::StepLinearPointer(int32_t fsr, int32_t bsr, int32_t enableBit,
                                               int32_t upBit)
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> enableBit) & 1))
        return;
    const int32_t p = registers.GetRegister(fsr);
    if ((ptrcon >> upBit) & 1) {
        if (p == 0xFF) {
            registers.SetRegister(bsr, StepBank(0xFF, registers.GetRegister(bsr)));
            registers.SetRegister(fsr, 0x80);
        } else {
            registers.SetRegister(fsr, p + 1);
        }
    } else {
        if (p == 0x80) {
            registers.SetRegister(bsr, StepBank(0x80, registers.GetRegister(bsr)));
            registers.SetRegister(fsr, 0xFF);
        } else {
            registers.SetRegister(fsr, p - 1);
        }
    }
}

KRT_ALWAYS_INLINE void CCpu::StepLcdColumn()
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> PtrconBit::kLcdPE) & 1))
        return;
    const int32_t column = registers.GetRegister(Reg::LCDCOL);
    registers.SetRegister(Reg::LCDCOL, ((ptrcon >> PtrconBit::kLcdUp) & 1) ? (column + 1) & 0xFF
                                                                           : (column - 1) & 0xFF);
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadTarget(int32_t target, int32_t bank) const
{
    if (target < 0x40)
        return registers.GetRegister(target);
    if (target < 0x80)
        return commonRam[target - 0x40] & 0xFF;
    return bankedRam[BankedIndex(bank, target)] & 0xFF;
}

KRT_ALWAYS_INLINE void CCpu::WriteTarget(int32_t target, int32_t bank, int32_t v)
{
    if (target < 0x40)
        registers.SetRegister(target, v);
    else if (target < 0x80)
        commonRam[target - 0x40] = v;
    else
        bankedRam[BankedIndex(bank, target)] = v;
}

// Data address space without the body check (the executor's path).
KRT_ALWAYS_INLINE int32_t CCpu::ReadData(int32_t address)
{
    const int32_t a = address & 0xFF;
    if (a >= 0x80)
        return bankedRam[BankedIndex(registers.GetBSR0(), a)] & 0xFF;
    if (a >= 0x40)
        return commonRam[CommonIndex(a)] & 0xFF;
    if ((kLongWayReads >> a) & 1)
        return ReadWithSideEffect(a);
    return registers.GetRegisterOtherThanPC(a);
}

KRT_ALWAYS_INLINE void CCpu::WriteData(int32_t address, int32_t value)
{
    const int32_t a = address & 0xFF, v = value & 0xFF;
    if (a >= 0x80) {
        bankedRam[BankedIndex(registers.GetBSR0(), a)] = v;
        return;
    }
    if (a >= 0x40) {
        commonRam[CommonIndex(a)] = v;
        return;
    }
    if ((kSideEffectWrites >> a) & 1) {
        WriteWithSideEffect(a, v);
        return;
    }
    registers.SetRegister(a, v);
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadModify(int32_t r)
{
    // Only the KRT2480 body executes, and its registers end at 0x40
    // (sfrCount).
    if (r >= 0x40)
        return ReadData(r);
    // Below it only the indirect registers and LCDDATA read otherwise
    // than their register (as PeekData has it).
    switch (r) {
    case Reg::INDF0: return ReadTarget(registers.GetRegister(Reg::FSR0), registers.GetBSR0());
    case Reg::INDF1: return ReadTarget(registers.GetRegister(Reg::FSR1), registers.GetBSR1());
    case Reg::INDF2: return ReadTarget(registers.GetRegister(Reg::FSR2), registers.GetBSR2());
    case Reg::LCDDATA: return PeekData(r);
    default: return registers.GetRegister(r);
    }
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadWithSideEffect(int32_t a)
{
    switch (a) {
    case Reg::INDF0: {
        const int32_t target = registers.GetRegister(Reg::FSR0);
        const int32_t bank = registers.GetBSR0();
        StepFsr0();
        return ReadTarget(target, bank);
    }
    case Reg::INDF1: {
        const int32_t target = registers.GetRegister(Reg::FSR1);
        const int32_t bank = registers.GetBSR1();
        StepLinearPointer(Reg::FSR1, Reg::BSR1, PtrconBit::kFsr1PE, PtrconBit::kFsr1Up);
        return ReadTarget(target, bank);
    }
    case Reg::INDF2: {
        const int32_t target = registers.GetRegister(Reg::FSR2);
        const int32_t bank = registers.GetBSR2();
        StepLinearPointer(Reg::FSR2, Reg::BSR2, PtrconBit::kFsr2PE, PtrconBit::kFsr2Up);
        return ReadTarget(target, bank);
    }
    case Reg::LCDDATA: return ReadLcdData();
    default: return registers.GetRegister(a);
    }
}

KRT_ALWAYS_INLINE void CCpu::WriteWithSideEffect(int32_t a, int32_t v)
{
    switch (a) {
    case Reg::INDF0: {
        const int32_t target = registers.GetRegister(Reg::FSR0);
        const int32_t bank = registers.GetBSR0();
        StepFsr0();
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::INDF1: {
        const int32_t target = registers.GetRegister(Reg::FSR1);
        const int32_t bank = registers.GetBSR1();
        StepLinearPointer(Reg::FSR1, Reg::BSR1, PtrconBit::kFsr1PE, PtrconBit::kFsr1Up);
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::INDF2: {
        const int32_t target = registers.GetRegister(Reg::FSR2);
        const int32_t bank = registers.GetBSR2();
        StepLinearPointer(Reg::FSR2, Reg::BSR2, PtrconBit::kFsr2PE, PtrconBit::kFsr2Up);
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::LCDDATA: return WriteLcdData(v);
    case Reg::LCDCON: return WriteLcdControl(v);
    case Reg::PAPU: return WritePullUpsA(v);
    default: registers.SetRegister(a, v); return;
    }
}

// FSR1/FSR2 with bit 0 of their bank register read as one 8-bit linear value.
KRT_ALWAYS_INLINE int32_t CCpu::ReadLinear(int32_t r)
{
    const int32_t v = ReadModify(r);
    if (r == Reg::FSR1)
        return (v & 0x7F) | (registers.GetBSR1() & 1) << 7;
    if (r == Reg::FSR2)
        return (v & 0x7F) | (registers.GetBSR2() & 1) << 7;
    return v;
}
