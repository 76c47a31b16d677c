// The data address space: the public accessors, the rarer writes with side
// effects (the display's data and control, port A's pull-ups), the bank
// steps and the carries into the high byte of register pairs.
#include "CCpu.h"

#include "CCpuDataSpace.h"

int32_t CCpu::GetRegister(int32_t address)
{
    return IsKrt2480() ? ReadData(address) : 0;
}

void CCpu::SetRegister(int32_t address, int32_t value)
{
    if (IsKrt2480())
        WriteData(address, value);
}

void CCpu::SetRegisterInBank(int32_t bank, int32_t address, int32_t value)
{
    const int32_t saved = registers.GetBSR0();
    registers.SetBSR0(bank);
    SetRegister(address, value);
    registers.SetBSR0(saved);
}

// The stack's 256 cells start at bank bankCount - 1. A push stores the low
// byte above the high part and moves STKPTR down by 2; the cell of the high
// part keeps the whole value shifted right by 8, so bit 16 of an address

// Push and Pop as the calls, returns and interrupt entries use them
// (CCpuDataSpace.h).
void CCpu::Push(int32_t value)
{
    PushAddress(value);
}

int32_t CCpu::Pop()
{
    return PopAddress();
}

int32_t CCpu::StepBank(int32_t pointer, int32_t bank) const
{
    if (pointer == 0xFF)
        return bank + 1 < bankCount ? bank + 1 : 0;
    return bank - 1 >= 0 ? bank - 1 : bankCount - 1;
}

KRT_NOINLINE int32_t CCpu::ReadLcdData()
{
    const int32_t value = PeekData(Reg::LCDDATA);
    StepLcdColumn();
    return value;
}

int32_t CCpu::PeekData(int32_t address) const
{
    const int32_t a = address & 0xFF;
    switch (a) {
    case Reg::INDF0: return ReadTarget(registers.GetRegister(Reg::FSR0), registers.GetBSR0());
    case Reg::INDF1: return ReadTarget(registers.GetRegister(Reg::FSR1), registers.GetBSR1());
    case Reg::INDF2: return ReadTarget(registers.GetRegister(Reg::FSR2), registers.GetBSR2());
    case Reg::LCDDATA:
        return lcdRam.Read(registers.GetRegister(Reg::LCDPAGE) & 3,
                           registers.GetRegister(Reg::LCDCOL)) &
               0xFF;
    default: return ReadTarget(a, registers.GetBSR0());
    }
}

// The rarer writes with side effects, kept out of the indirect registers'
// path, which runs at every instruction that names one.
KRT_NOINLINE void CCpu::WriteLcdData(int32_t v)
{
    registers.SetRegister(Reg::LCDDATA, v);
    lcdRam.Write(registers.GetRegister(Reg::LCDPAGE) & 3, registers.GetRegister(Reg::LCDCOL), v);
    StepLcdColumn();
}

KRT_NOINLINE void CCpu::WriteLcdControl(int32_t v)
{
    // Switching the display off releases the key strobe lines at once.
    if (!registers.GetSFRBANK() && !(v & 0x20)) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
    }
    registers.SetRegister(Reg::LCDCON, v);
}

KRT_NOINLINE void CCpu::WritePullUpsA(int32_t v)
{
    const int32_t keycon = registers.GetRegister(Reg::KEYCON);
    registers.SetRegister(Reg::PAPU, v);
    if (registers.GetSFRBANK())
        return;
    if (registers.GetRegister(Reg::PAXIE) != 0) {
        // Lines already low stay low, and their interrupt enables drop.
        for (int32_t i = 0; i < 8; ++i) {
            if (registers.GetRegisterBit(Reg::PORTA, i) == 0) {
                registers.SetRegisterBit(Reg::PORTA, i, 0);
                registers.SetRegisterBit(Reg::PAXIE, i, 0);
            }
        }
    } else if ((keycon >> 6) & 1) {
        registers.SetRegister(Reg::PORTA, 0xFF);
        registers.SetRegister(Reg::PAXIE, 0xFF);
    }
}

// ---------------------------------------------------------------------------
// Carries into the high byte of register pairs
// ---------------------------------------------------------------------------

void CCpu::AddCarryToHighByte(int32_t address)
{
    const int32_t carry = alu.CarryOut(), result = alu.result;
    switch (address) {
    case Reg::TABPTRL:
        if (carry)
            SetRegister(Reg::TABPTRM, alu.AddBytes(registers.GetTABPTRM(), 1, 0));
        return;
    case Reg::PCL:
        if (carry)
            SetRegister(Reg::PCM, alu.AddBytes(registers.GetRegister(Reg::PCM), 1, 0));
        return;
    case Reg::FSR1:
        registers.SetRegisterBit(Reg::BSR1, 0, (result >> 7) & 1);
        if (carry)
            SetRegister(Reg::BSR1, alu.AddBytes(registers.GetBSR1(), 2, 0));
        return;
    case Reg::FSR2:
        registers.SetRegisterBit(Reg::BSR2, 0, (result >> 7) & 1);
        if (carry)
            SetRegister(Reg::BSR2, alu.AddBytes(registers.GetBSR2(), 2, 0));
        return;
    default: return;
    }
}

void CCpu::SubBorrowFromHighByte(int32_t address)
{
    const int32_t noBorrow = alu.CarryOut(), result = alu.result;
    switch (address) {
    case Reg::TABPTRL:
        if (!noBorrow)
            SetRegister(Reg::TABPTRM, alu.SubtractBytes(registers.GetTABPTRM(), 1, 0));
        return;
    case Reg::PCL:
        if (!noBorrow)
            SetRegister(Reg::PCM, alu.SubtractBytes(registers.GetRegister(Reg::PCM), 1, 0));
        return;
    case Reg::FSR1:
        registers.SetRegisterBit(Reg::BSR1, 0, (result >> 7) & 1);
        if (!noBorrow)
            SetRegister(Reg::BSR1, alu.SubtractBytes(registers.GetBSR1(), 2, 0));
        return;
    case Reg::FSR2:
        registers.SetRegisterBit(Reg::BSR2, 0, (result >> 7) & 1);
        if (!noBorrow)
            SetRegister(Reg::BSR2, alu.SubtractBytes(registers.GetBSR2(), 2, 0));
        return;
    default: return;
    }
}
