// The data address space: register window, common and banked RAM, the
// indirect registers with their pointer steps and bank carry, the display
// RAM port and the writes with side effects.
#include "CpuTestSupport.h"

namespace {

using namespace cputest;

class DataSpace : public CpuTest
{
protected:
    // PTRCON: post-modify enables and directions.
    void Ptrcon(int value) { SetReg(Reg::PTRCON, value); }
};

TEST_F(DataSpace, CommonRamIgnoresTheBankAndBankedRamUsesBsr0)
{
    SetReg(Reg::BSR0, 0);
    cpu->SetRegister(0x45, 0x11);
    SetReg(Reg::BSR0, 7);
    EXPECT_EQ(cpu->GetRegister(0x45), 0x11);

    SetReg(Reg::BSR0, 2);
    cpu->SetRegister(0x85, 0x1234); // data writes keep 8 bits
    EXPECT_EQ(Banked(2, 5), 0x34);
    SetBanked(2, 6, 0x1FF); // a wide cell reads back its low byte
    EXPECT_EQ(cpu->GetRegister(0x86), 0xFF);
    SetReg(Reg::BSR0, 3);
    EXPECT_EQ(cpu->GetRegister(0x85), 0);

    // The stack's bank 64 is reachable as a data bank.
    SetReg(Reg::BSR0, 64);
    cpu->SetRegister(0x80, 0x77);
    EXPECT_EQ(Banked(64, 0), 0x77);
}

TEST_F(DataSpace, Indf1StepsAcrossBanks)
{
    struct
    {
        int ptrcon, fsr, bsr; // before
        int readBank, readOffset;
        int fsrAfter, bsrAfter; // after
    } const cases[] = {
        {0x22, 0xFF, 63, 63, 0x7F, 0x80, 0}, // up from the last cell of bank 63: wraps to bank 0
        {0x02, 0x80, 0, 0, 0x00, 0xFF, 63},  // down from the first cell of bank 0
        {0x22, 0x90, 5, 5, 0x10, 0x91, 5},   {0x02, 0x90, 5, 5, 0x10, 0x8F, 5},
        {0x22, 0xFF, 5, 5, 0x7F, 0x80, 6},   {0x20, 0xFF, 5, 5, 0x7F, 0xFF, 5}, // stepping off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "FSR1 " << c.fsr << " BSR1 " << c.bsr);
        SetBanked(c.readBank, c.readOffset, 0x5A);
        Ptrcon(c.ptrcon);
        SetReg(Reg::FSR1, c.fsr);
        SetReg(Reg::BSR1, c.bsr);
        EXPECT_EQ(cpu->GetRegister(Reg::INDF1), 0x5A);
        EXPECT_EQ(Reg(Reg::FSR1), c.fsrAfter);
        EXPECT_EQ(Reg(Reg::BSR1), c.bsrAfter);
        SetBanked(c.readBank, c.readOffset, 0);
    }
    // INDF2 through FSR2/BSR2 the same way.
    Ptrcon(0x88);
    SetReg(Reg::FSR2, 0xFF);
    SetReg(Reg::BSR2, 9);
    cpu->SetRegister(Reg::INDF2, 0x33);
    EXPECT_EQ(Banked(9, 0x7F), 0x33);
    EXPECT_EQ(Reg(Reg::FSR2), 0x80);
    EXPECT_EQ(Reg(Reg::BSR2), 10);
}

TEST_F(DataSpace, Indf0ReachesRegistersWithoutSecondIndirection)
{
    // FSR0 = 0x0E: only register 0x0E, not display RAM, and LCDCOL stays.
    Ptrcon(0x04 | 0x40);
    SetReg(Reg::FSR0, Reg::LCDDATA);
    cpu->SetRegister(Reg::INDF0, 0x99);
    EXPECT_EQ(Regs().GetRawRegister(Reg::LCDDATA), 0x99);
    EXPECT_EQ(cpu->LCDRam().Read(0, 0), 0);
    EXPECT_EQ(Reg(Reg::LCDCOL), 0);

    // FSR0 pointing at itself: the step comes first and the write wins; a
    // read returns the stepped pointer.
    Ptrcon(0x11);
    SetReg(Reg::FSR0, Reg::FSR0);
    cpu->SetRegister(Reg::INDF0, 0x42);
    EXPECT_EQ(Reg(Reg::FSR0), 0x42);
    SetReg(Reg::FSR0, Reg::FSR0);
    EXPECT_EQ(cpu->GetRegister(Reg::INDF0), 0x02);

    // Pointing at INDF0 itself reads the plain cell.
    SetReg(Reg::FSR0, Reg::INDF0);
    Ptrcon(0);
    EXPECT_EQ(cpu->GetRegister(Reg::INDF0), 0);

    // Decrementing wraps within 8 bits and RAM targets use BSR0.
    Ptrcon(0x01);
    SetReg(Reg::BSR0, 4);
    SetReg(Reg::FSR0, 0x80);
    SetBanked(4, 0, 0x21);
    EXPECT_EQ(cpu->GetRegister(Reg::INDF0), 0x21);
    EXPECT_EQ(Reg(Reg::FSR0), 0x7F);
    cpu->SetRegister(0x7F, 0x44);
    EXPECT_EQ(cpu->GetSFRegister(Reg::INDF0), 0x44); // a peek does not step
    EXPECT_EQ(Reg(Reg::FSR0), 0x7F);
}

TEST_F(DataSpace, LcdDataPortWritesDisplayRamAtPageAndColumn)
{
    SetReg(Reg::LCDPAGE, 0x06); // page 6 & 3 = 2
    SetReg(Reg::LCDCOL, 10);
    Ptrcon(0x44); // LCDPE, up
    cpu->SetRegister(Reg::LCDDATA, 0xA1);
    cpu->SetRegister(Reg::LCDDATA, 0xA2);
    EXPECT_EQ(cpu->LCDRam().Read(2, 10), 0xA1);
    EXPECT_EQ(cpu->LCDRam().Read(2, 11), 0xA2);
    EXPECT_EQ(Reg(Reg::LCDCOL), 12);
    EXPECT_EQ(Regs().GetRawRegister(Reg::LCDDATA), 0xA2);

    SetReg(Reg::LCDCOL, 10);
    EXPECT_EQ(cpu->GetSFRegister(Reg::LCDDATA), 0xA1); // no step
    EXPECT_EQ(Reg(Reg::LCDCOL), 10);
    EXPECT_EQ(cpu->GetRegister(Reg::LCDDATA), 0xA1);
    EXPECT_EQ(Reg(Reg::LCDCOL), 11);

    // Downwards, and beyond the 192 columns: ignored, reads 0, still steps.
    Ptrcon(0x04);
    SetReg(Reg::LCDCOL, 0);
    cpu->SetRegister(Reg::LCDDATA, 0x55);
    EXPECT_EQ(Reg(Reg::LCDCOL), 0xFF);
    cpu->SetRegister(Reg::LCDDATA, 0x66);
    EXPECT_EQ(cpu->GetRegister(Reg::LCDDATA), 0);
    EXPECT_EQ(Reg(Reg::LCDCOL), 0xFD);
    EXPECT_EQ(cpu->LCDRam().Read(2, 0), 0x55);
}

TEST_F(DataSpace, LcdconWriteWithDisplayOffReleasesStrobes)
{
    SetReg(Reg::STBL, 0x12);
    SetReg(Reg::STBH, 0x34);
    cpu->SetRegister(Reg::LCDCON, 0x20);
    EXPECT_EQ(Reg(Reg::STBL), 0x12);
    cpu->SetRegister(Reg::LCDCON, 0x00);
    EXPECT_EQ(Reg(Reg::STBL), 0);
    EXPECT_EQ(Reg(Reg::STBH), 0);

    cpu->SetRegister(Reg::LCDCON, 0x20);
    SetReg(Reg::STBL, 0x12);
    SetReg(Reg::SYSCON, 0x80);
    cpu->SetRegister(Reg::LCDCON, 0x00); // into the alternate cell, strobes kept
    EXPECT_EQ(Reg(Reg::STBL), 0x12);
    EXPECT_EQ(Reg(Reg::LCDCON), 0x00);
    SetReg(Reg::SYSCON, 0x00);
    EXPECT_EQ(Reg(Reg::LCDCON), 0x20);
}

TEST_F(DataSpace, PapuWriteDropsInterruptEnablesOfLowLines)
{
    // Inputs, PAXIE set: lines that read 0 drop their interrupt enable.
    SetReg(Reg::PAXIE, 0x3F);
    cpu->SetRegister(Reg::PAPU, 0xF0); // pins show the pull-ups: 0xF0
    EXPECT_EQ(Reg(Reg::PAPU), 0xF0);
    EXPECT_EQ(Reg(Reg::PORTA), 0xF0);
    EXPECT_EQ(Reg(Reg::PAXIE), 0x30);
}

TEST_F(DataSpace, PapuWriteWithScanRaisesPortAAndItsEnables)
{
    SetReg(Reg::PADC, 0x00); // outputs: the latch shows
    SetReg(Reg::PORTA, 0x00);
    SetReg(Reg::PAXIE, 0x00);
    SetReg(Reg::KEYCON, 0x40);
    cpu->SetRegister(Reg::PAPU, 0x00);
    EXPECT_EQ(Reg(Reg::PORTA), 0xFF);
    EXPECT_EQ(Reg(Reg::PAXIE), 0xFF);

    // Without SCAN nothing more happens; with SFRBANK neither.
    SetReg(Reg::PAXIE, 0x00);
    SetReg(Reg::KEYCON, 0x00);
    SetReg(Reg::PORTA, 0x0F);
    cpu->SetRegister(Reg::PAPU, 0x00);
    EXPECT_EQ(Reg(Reg::PORTA), 0x0F);
    EXPECT_EQ(Reg(Reg::PAXIE), 0x00);
}

// One instruction steps a pointer once, whether it writes its result back
// (modify read, then the write steps) or to ACC (plain read).
TEST_F(DataSpace, InstructionsStepIndirectPointersOnce)
{
    ASSERT_TRUE(Load("INC INDF0\n"
                     "MOV A,INDF0\n"
                     "ADD INDF1,A\n"
                     "MOV INDF0,INDF0\n"
                     "halt: JMP halt\n"));
    Ptrcon(0x33); // FSR0 and FSR1 post-increment
    SetReg(Reg::FSR0, 0x40);
    SetReg(Reg::FSR1, 0xA0);
    SetReg(Reg::BSR1, 1);
    cpu->SetRegister(0x40, 7);
    cpu->SetRegister(0x41, 9);
    SetBanked(1, 0x20, 1);

    Step(); // INC INDF0
    EXPECT_EQ(Common(0), 8);
    EXPECT_EQ(Reg(Reg::FSR0), 0x41);
    Step(); // MOV A,INDF0
    EXPECT_EQ(Acc(), 9);
    EXPECT_EQ(Reg(Reg::FSR0), 0x42);
    Step(); // ADD INDF1,A
    EXPECT_EQ(Banked(1, 0x20), 10);
    EXPECT_EQ(Reg(Reg::FSR1), 0xA1);
    cpu->SetRegister(0x42, 0x66);
    Step(); // MOV INDF0,INDF0: read 0x42, write 0x43, two steps
    EXPECT_EQ(Common(3), 0x66);
    EXPECT_EQ(Reg(Reg::FSR0), 0x44);
}

TEST_F(DataSpace, UnknownBodyHasNoDataSpace)
{
    CCpu other;
    other.Initialize(64, 4, 3, BodyName("KRT9999"), 0, 0, 0);
    other.SetRegister(0x45, 0x11);
    EXPECT_EQ(other.GetRegister(0x45), 0);
    EXPECT_EQ(other.GetSFRegister(0x45), 0);
}

} // namespace
