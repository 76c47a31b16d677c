// The register file's write rules, port logic, alternate storage and named
// accessors.
#include "CpuTestSupport.h"

namespace {

using namespace cputest;

class RegisterFile : public CpuTest
{
};

TEST_F(RegisterFile, InitializeAndResetValues)
{
    // After CSFRRam::Initialize alone.
    CCpu fresh;
    fresh.Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    const CSFRRam& init = fresh.Registers();
    for (int reg = 0; reg < CSFRRam::kRegisterCount; ++reg) {
        int want = 0;
        switch (reg) {
        case Reg::FSR1: want = 0x80; break;
        case Reg::PTRCON: want = 0xF0; break;
        case Reg::PADC: want = 0xFF; break;
        case Reg::PBDC: want = 0xFF; break;
        case Reg::PCDC: want = 0x0F; break;
        case Reg::PDECON: want = 0x33; break;
        }
        EXPECT_EQ(init.GetRegister(reg), want) << "register 0x" << std::hex << reg;
    }

    // After the machine's reset sequence.
    EXPECT_EQ(Reg(Reg::STATUS), 0xC0);
    EXPECT_EQ(Reg(Reg::SYSCON), 0x10);
    EXPECT_EQ(Reg(Reg::FSR1), 0x80);
    EXPECT_EQ(Reg(Reg::FSR2), 0x80);
    EXPECT_EQ(Reg(Reg::PORTA), 0x00); // inputs without pull-ups
    EXPECT_EQ(Reg(Reg::PCDC), 0x0F);
    EXPECT_EQ(Regs().GetOutputLatch(0), 0xFF);
    EXPECT_EQ(Regs().GetOutputLatch(1), 0xFF);
    EXPECT_EQ(Regs().GetOutputLatch(2), 0x0F);
    EXPECT_EQ(Regs().GetOutputLatch(3), 0x00);
    EXPECT_EQ(Regs().GetOutputLatch(4), 0x00);
    EXPECT_EQ(Regs().GetExternalDrive(), 0);
}

TEST_F(RegisterFile, BankRegistersAreBoundedButKeepTheStackBank)
{
    struct
    {
        int written, stored;
    } const cases[] = {{0, 0}, {63, 63}, {64, 64}, {65, 1}, {0x80, 0}, {0xFF, 63}, {0x140, 64}};
    for (int reg : {Reg::BSR0, Reg::BSR1, Reg::BSR2})
        for (const auto& c : cases) {
            SetReg(reg, c.written);
            EXPECT_EQ(Reg(reg), c.stored) << "reg " << reg << " written " << c.written;
        }
}

TEST_F(RegisterFile, PointerRegistersKeepBit7)
{
    SetReg(Reg::FSR1, 0x05);
    EXPECT_EQ(Reg(Reg::FSR1), 0x85);
    SetReg(Reg::FSR2, 0x00);
    EXPECT_EQ(Reg(Reg::FSR2), 0x80);
    SetReg(Reg::FSR0, 0x05);
    EXPECT_EQ(Reg(Reg::FSR0), 0x05);
}

TEST_F(RegisterFile, RegisterNumbersAbove0x43AreIgnored)
{
    int before[CSFRRam::kRegisterCount];
    for (int reg = 0; reg < CSFRRam::kRegisterCount; ++reg)
        before[reg] = Regs().GetRawRegister(reg);
    Regs().SetRegister(0x50, 1);
    Regs().SetRegister(0x44, 0xFF);
    Regs().SetRegister(-1, 0xFF);
    Regs().SetRawBit(0x50, 0, 1);
    for (int reg = 0; reg < CSFRRam::kRegisterCount; ++reg)
        EXPECT_EQ(Regs().GetRawRegister(reg), before[reg]) << reg;
    EXPECT_EQ(Regs().GetRawRegister(0x50), 0);
}

TEST_F(RegisterFile, AlternateStorageWhileSfrBankIsSet)
{
    SetReg(Reg::SYSCON, 0x80);
    SetReg(Reg::PORTA, 0x55);
    EXPECT_EQ(Reg(Reg::PORTA), 0x55);
    EXPECT_EQ(Regs().GetRawRegister(Reg::PORTA), 0x00);
    EXPECT_EQ(Regs().GetOutputLatch(0), 0xFF);
    // Registers below 0x25 have one storage.
    SetReg(Reg::ACC, 0x12);
    SetReg(Reg::SYSCON, 0x00);
    EXPECT_EQ(Reg(Reg::PORTA), 0x00);
    EXPECT_EQ(Reg(Reg::ACC), 0x12);
    SetReg(Reg::SYSCON, 0x80);
    EXPECT_EQ(Reg(Reg::PORTA), 0x55);
}

TEST_F(RegisterFile, PortARecomputesFromDirectionPullUpAndLatch)
{
    SetReg(Reg::PORTA, 0x00); // latch 0 (the pins are inputs)
    SetReg(Reg::PAPU, 0xFF);
    SetReg(Reg::PADC, 0x0F);
    EXPECT_EQ(Reg(Reg::PORTA), 0x0F);
    SetReg(Reg::PADC, 0x00);
    EXPECT_EQ(Reg(Reg::PORTA), 0x00);
    // Outputs show what is written; inputs their pull-up.
    SetReg(Reg::PADC, 0xF0);
    SetReg(Reg::PAPU, 0x30);
    SetReg(Reg::PORTA, 0xA5);
    EXPECT_EQ(Reg(Reg::PORTA), 0x35);
    EXPECT_EQ(Regs().GetOutputLatch(0), 0xA5);
}

TEST_F(RegisterFile, PortBFollowsTheSameRules)
{
    SetReg(Reg::PBDC, 0x00);
    SetReg(Reg::PORTB, 0x3C);
    EXPECT_EQ(Reg(Reg::PORTB), 0x3C);
    SetReg(Reg::PBPU, 0x0F);
    SetReg(Reg::PBDC, 0x0F);
    EXPECT_EQ(Reg(Reg::PORTB), 0x3F);
    EXPECT_EQ(Regs().GetOutputLatch(1), 0x3C);
}

TEST_F(RegisterFile, PortCKeepsFourBits)
{
    SetReg(Reg::PCPU, 0xFF);
    EXPECT_EQ(Reg(Reg::PCPU), 0x0F);
    SetReg(Reg::PCDC, 0xFF);
    EXPECT_EQ(Reg(Reg::PCDC), 0x0F);
    EXPECT_EQ(Reg(Reg::PORTC), 0x0F); // all inputs with pull-ups
    SetReg(Reg::PCDC, 0x00);
    SetReg(Reg::PORTC, 0xAB);
    EXPECT_EQ(Reg(Reg::PORTC), 0x0B);
    EXPECT_EQ(Regs().GetOutputLatch(2), 0x0B);
    SetReg(Reg::PCDC, 0x03);
    EXPECT_EQ(Reg(Reg::PORTC), 0x0B); // lines 0, 1 show the pull-ups (1)
    SetReg(Reg::PCPU, 0x00);
    EXPECT_EQ(Reg(Reg::PORTC), 0x08);
}

TEST_F(RegisterFile, PortsDAndEByNibble)
{
    // PDECON 0x33: both nibbles of both ports are inputs without pull-ups.
    SetReg(Reg::PORTD, 0xFF);
    SetReg(Reg::PORTE, 0xFF);
    EXPECT_EQ(Reg(Reg::PORTD), 0x00);
    EXPECT_EQ(Reg(Reg::PORTE), 0x00);
    EXPECT_EQ(Regs().GetOutputLatch(3), 0xFF);
    SetReg(Reg::PDECON, 0x3F);
    EXPECT_EQ(Reg(Reg::PORTD), 0xFF);
    EXPECT_EQ(Reg(Reg::PORTE), 0x00);
    // Port D low nibble output, high nibble input with pull-up; port E outputs.
    SetReg(Reg::PDECON, 0x0A);
    EXPECT_EQ(Reg(Reg::PORTD), 0xFF); // latch 0xFF below, pull-ups above
    SetReg(Reg::PORTD, 0x05);
    EXPECT_EQ(Reg(Reg::PORTD), 0xF5);
    SetReg(Reg::PORTE, 0x5A);
    EXPECT_EQ(Reg(Reg::PORTE), 0x5A);
}

TEST_F(RegisterFile, ExternalDriveLeavesTheLatchAndForcesTheLine)
{
    SetReg(Reg::PADC, 0x00);
    SetReg(Reg::PORTA, 0xF0);
    Regs().SetExternalDrive(1);
    SetReg(Reg::PORTA, 0x0F);
    EXPECT_EQ(Regs().GetOutputLatch(0), 0xF0);

    // A driven input line takes the driven level.
    SetReg(Reg::PADC, 0xFF); // inputs without pull-ups: all 0
    Regs().SetRegisterBit(Reg::PORTA, 3, 1);
    EXPECT_EQ(Reg(Reg::PORTA), 0x08);
    Regs().SetExternalDrive(0);
    Regs().SetRegisterBit(Reg::PORTA, 4, 1); // without the drive the rule wins
    EXPECT_EQ(Reg(Reg::PORTA), 0x00);
}

TEST_F(RegisterFile, TimerStartsOnlyOnAZeroToOneEnableWrite)
{
    SetReg(Reg::TRL0L, 9); // load value 10
    SetReg(Reg::T0CON, 0x08);
    EXPECT_EQ(cpu->Timer0().GetCount(), 10);
    SetReg(Reg::TRL0L, 19);
    SetReg(Reg::T0CON, 0x08); // already on: no restart
    EXPECT_EQ(cpu->Timer0().GetCount(), 10);
    SetReg(Reg::T0CON, 0x00);
    SetReg(Reg::T0CON, 0x08);
    EXPECT_EQ(cpu->Timer0().GetCount(), 20);

    SetReg(Reg::TRL1, 1);
    SetReg(Reg::T1CON, 0x09); // load with the prescaler before the write: 2 x 4
    EXPECT_EQ(cpu->Timer1().GetCount(), 8);
    SetReg(Reg::TRL2, 2);
    SetReg(Reg::MWTCON, 0x08);
    EXPECT_EQ(cpu->Timer2().GetCount(), 3);
}

TEST_F(RegisterFile, StatusAndFlagAccessors)
{
    SetReg(Reg::STATUS, 0x01);
    EXPECT_EQ(Regs().GetCFlag(), 1);
    EXPECT_EQ(Regs().GetCFlagPrime(), 0);
    SetReg(Reg::STATUS, 0x04);
    Regs().SetZFlag(2); // only bit 0 of the argument counts
    EXPECT_EQ(Reg(Reg::STATUS), 0x00);
    Regs().SetSGEFlag(1);
    Regs().SetTOFlag(3);
    EXPECT_EQ(Reg(Reg::STATUS), 0xA0);
    Regs().SetGLINTD(1);
    EXPECT_EQ(Regs().GetGLINTD(), 1);
    EXPECT_EQ(Reg(Reg::SYSCON), 0x14);

    SetReg(Reg::INTFLAG, 0x01);
    Regs().SetTMRXI(1, 1);
    EXPECT_EQ(Reg(Reg::INTFLAG), 0x03);
    Regs().SetTMRXI(0, 0);
    EXPECT_EQ(Reg(Reg::INTFLAG), 0x02);
}

TEST_F(RegisterFile, AccessorsReadViewOrPrimaryStorage)
{
    SetReg(Reg::KEYCON, 0xC0);
    SetReg(Reg::SYSCON, 0x80);
    SetReg(Reg::KEYCON, 0x1F); // the alternate cell
    EXPECT_EQ(Regs().GetSTB3_0(), 15);
    EXPECT_EQ(Regs().GetALL(), 1);
    EXPECT_EQ(Regs().GetBitST(), 0);
    EXPECT_EQ(Regs().GetBitSCAN(), 1);
    EXPECT_EQ(Regs().GetKE(), 1);

    // A T0CON write into the alternate cell still loads the timer, but the
    // timer's enable is read from the primary cell.
    SetReg(Reg::T0CON, 0x08);
    EXPECT_EQ(Reg(Reg::T0CON), 0x08);
    EXPECT_EQ(Regs().GetT0EN(), 0);
    EXPECT_EQ(cpu->Timer0().GetCount(), 1);

    SetReg(Reg::SYSCON, 0x00);
    SetReg(Reg::PADC, 0xFF);
    SetReg(Reg::PAPU, 0x08); // PORTA shows the pull-ups: 0x08
    SetReg(Reg::SYSCON, 0x80);
    SetReg(Reg::PORTA, 0x00); // alternate cell 0
    EXPECT_EQ(Regs().GetPORTABit(3), 1);
    EXPECT_EQ(Regs().GetRegisterBit(Reg::PORTA, 3), 0);
}

TEST_F(RegisterFile, ProgramCounterIs17Bits)
{
    Regs().SetPC(0x3FFFF);
    EXPECT_EQ(PC(), 0x1FFFF);
    EXPECT_EQ(Reg(Reg::PCH), 0x01);
    Regs().IncrementPC(1);
    EXPECT_EQ(PC(), 0);
    SetReg(Reg::PCH, 0xFE); // the other PCH bits are stored and ignored
    EXPECT_EQ(PC(), 0);
    EXPECT_EQ(Reg(Reg::PCH), 0xFE);
    // until the program counter moves, which stores bit 16 alone.
    Regs().SetPC(0x10203);
    EXPECT_EQ(Reg(Reg::PCH), 0x01);
    EXPECT_EQ(Regs().GetRawRegister(Reg::PCM), 0x02);
    EXPECT_EQ(Regs().GetRawRegister(Reg::PCL), 0x03);
    SetReg(Reg::PCL, 0x44);
    Regs().SetRawBit(Reg::PCM, 7, 1);
    EXPECT_EQ(PC(), 0x18244);
}

} // namespace
