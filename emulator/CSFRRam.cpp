#include "CSFRRam.h"

namespace {

// A 2-bit direction or pull-up field of PDECON as a mask over a port nibble.
int32_t NibbleMask(int32_t field)
{
    static constexpr int32_t kMasks[4] = {0x00, 0x0F, 0xF0, 0xFF};
    return kMasks[field & 3];
}

bool IsPortRegister(int32_t reg)
{
    return reg == Reg::PORTA || reg == Reg::PORTB || reg == Reg::PORTC || reg == Reg::PORTD ||
           reg == Reg::PORTE;
}

} // namespace

CSFRRam::CSFRRam()
{
    for (auto& cell : cells)
        Store(cell, 0);
    for (auto& cell : alternateRegs)
        Store(cell, 0);
}

void CSFRRam::Initialize(int32_t bodyFamily, const BodyName& name)
{
    pendingTimerStarts = 0;
    for (auto& latch : outputLatch)
        latch = 0;
    externalDrive = 0;

    // Fresh storage: every register and alternate cell 0.
    for (auto& cell : cells)
        Store(cell, 0);
    for (auto& cell : alternateRegs)
        Store(cell, 0);
    Store(programCounter, 0);
    attention |= WatchedInput::All; // the CPU's own bits stay
    family = bodyFamily;
    bodyName = name;
    subBody = SubBodyOf(name);
    if (family != kBodyFamilyKrt || subBody != 0)
        return;

    SetRegister(Reg::STKPTR, 0);
    SetRegister(Reg::PCH, 0);
    SetRegister(Reg::FSR1, 0x80);
    SetRegister(Reg::SYSCON, 0);
    SetRegister(Reg::PTRCON, 0xF0);
    SetRegister(Reg::PAPU, 0);
    SetRegister(Reg::PADC, 0xFF);
    SetRegister(Reg::PBPU, 0);
    SetRegister(Reg::PBDC, 0xFF);
    SetRegister(Reg::PCPU, 0);
    SetRegister(Reg::PCDC, 0xFF);
    SetRegister(Reg::PDECON, 0x33);
    SetRegister(Reg::LCDCON, 0);
}

void CSFRRam::SetRegisterBit(int32_t reg, int32_t bit, int32_t level)
{
    const int32_t mask = 1 << (bit & 7);
    const int32_t old = GetRegister(reg);
    if (externalDrive != 1 || !IsPortRegister(reg)) {
        SetRegister(reg, (level & 1) ? old | mask : old & ~mask & 0xFF);
        return;
    }
    // A line driven from outside takes the driven level even as an input:
    // the port rule's store, then the driven level. A line driven low
    // passes through its pull-up level on the way; when the port ends as it
    // was, nothing it feeds has changed, so the groups stay as they were.
    const uint32_t attentionBefore = attention;
    const int32_t primaryBefore = Load(cells[reg]);
    const int32_t alternateBefore = Load(alternateRegs[reg - kAlternateFirst]);
    SetRegister(reg, (level & 1) ? old | mask : old & ~mask & 0xFF);
    const int32_t cur = GetRegister(reg);
    StoreCell(reg, (level & 1) ? cur | mask : cur & ~mask & 0xFF);
    if (Load(cells[reg]) == primaryBefore &&
        Load(alternateRegs[reg - kAlternateFirst]) == alternateBefore)
        attention = attentionBefore;
}

void CSFRRam::SetRegisterByRule(int32_t reg, int32_t v)
{
    // Registers 0x25..0x3F: a 0-to-1 write of a timer enable (as the primary
    // cell had it) starts the timer, with the reload and prescaler as they
    // are before this write.
    if (reg == Reg::T0CON || reg == Reg::T1CON || reg == Reg::MWTCON) {
        const int32_t timer = reg == Reg::T0CON ? 0 : reg == Reg::T1CON ? 1 : 2;
        if (!(Load(cells[reg]) & 0x08) && (v & 0x08)) {
            timerStarts[timer] = TimerStartInputsNow(kTimerRegisters[timer]);
            pendingTimerStarts |= 1u << timer;
            attention |= WatchedInput::TimerStart;
        }
    }

    if (SfrBankSelected()) {
        if (reg >= kAlternateFirst && reg < kAlternateFirst + kAlternateCount)
            StoreAlternate(reg, v);
        else
            StoreCell(reg, v);
        return;
    }
    StorePort(reg, v);
}

// Stores a write with SFRBANK 0: the port registers recompute their pins, an
// input line showing its pull-up and an output line the output latch.
void CSFRRam::StorePort(int32_t reg, int32_t v)
{
    auto raw = [this](int32_t r) { return Load(cells[r]); };
    auto put = [this](int32_t r, int32_t value) { StoreCell(r, value & 0xFF); };
    enum { A, B, C, D, E };

    switch (reg) {
    case Reg::PORTA:
        put(reg, (raw(Reg::PAPU) & raw(Reg::PADC)) | (v & ~raw(Reg::PADC)));
        if (externalDrive == 0)
            outputLatch[A] = v;
        return;
    case Reg::PAPU:
        put(reg, v);
        put(Reg::PORTA, (outputLatch[A] & ~raw(Reg::PADC)) | (raw(Reg::PADC) & v));
        return;
    case Reg::PADC:
        put(reg, v);
        put(Reg::PORTA, (outputLatch[A] & ~v) | (raw(Reg::PAPU) & v));
        return;
    case Reg::PORTB:
        put(reg, (raw(Reg::PBPU) & raw(Reg::PBDC)) | (v & ~raw(Reg::PBDC)));
        if (externalDrive == 0)
            outputLatch[B] = v;
        return;
    case Reg::PBPU:
        put(reg, v);
        put(Reg::PORTB, (outputLatch[B] & ~raw(Reg::PBDC)) | (raw(Reg::PBDC) & v));
        return;
    case Reg::PBDC:
        put(reg, v);
        put(Reg::PORTB, (outputLatch[B] & ~v) | (raw(Reg::PBPU) & v));
        return;
    case Reg::PORTC: {
        const int32_t m = raw(Reg::PCDC) & 0x0F;
        put(reg, ((raw(Reg::PCPU) & m) | (~m & v & 0x0F)) & 0x0F);
        if (externalDrive == 0)
            outputLatch[C] = v & 0x0F;
        return;
    }
    case Reg::PCPU: {
        const int32_t m = raw(Reg::PCDC) & 0x0F;
        put(reg, v & 0x0F);
        put(Reg::PORTC, ((outputLatch[C] & ~m) | (m & v)) & 0x0F);
        return;
    }
    case Reg::PCDC:
        put(reg, v & 0x0F);
        put(Reg::PORTC, ((outputLatch[C] & ~v) | (raw(Reg::PCPU) & v)) & 0x0F);
        return;
    case Reg::PORTD: {
        const int32_t pdecon = raw(Reg::PDECON);
        const int32_t dc = NibbleMask(pdecon), pu = NibbleMask(pdecon >> 2);
        put(reg, (dc & pu) | (~dc & v));
        if (externalDrive == 0)
            outputLatch[D] = v;
        return;
    }
    case Reg::PORTE: {
        const int32_t pdecon = raw(Reg::PDECON);
        const int32_t dc = NibbleMask(pdecon >> 4), pu = NibbleMask(pdecon >> 6);
        put(reg, (dc & pu) | (~dc & v));
        if (externalDrive == 0)
            outputLatch[E] = v;
        return;
    }
    case Reg::PDECON: {
        put(reg, v);
        const int32_t dcD = NibbleMask(v), puD = NibbleMask(v >> 2);
        const int32_t dcE = NibbleMask(v >> 4), puE = NibbleMask(v >> 6);
        put(Reg::PORTD, (outputLatch[D] & ~dcD) | (dcD & puD));
        put(Reg::PORTE, (outputLatch[E] & ~dcE) | (dcE & puE));
        return;
    }
    default: put(reg, v); return;
    }
}
