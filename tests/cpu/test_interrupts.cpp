// The interrupt check before every fetch, port-A and timer-1 wake-up and the
// key strobe output.
#include "CpuTestSupport.h"

namespace {

using namespace cputest;

// Vectors: 0 reset, 2 port A, 8 timers. Each handler is a single RETI.
const char* const kProgram = "    LJMP main\n"
                             ".org 2\n"
                             "portvector: RETI\n"
                             ".org 8\n"
                             "timervector: RETI\n"
                             ".org 0x20\n"
                             "main: NOP\n"
                             "next: NOP\n"
                             "    NOP\n"
                             "loop: JMP loop\n";

class Interrupts : public CpuTest
{
protected:
    void SetUp() override
    {
        CpuTest::SetUp();
        ASSERT_TRUE(Load(kProgram));
        RunTo("main");
    }
    // The entries on the stack, most recent first.
    std::vector<int> Stack()
    {
        std::vector<int> entries;
        for (int s = Reg(Reg::STKPTR); s != 0; s = (s + 2) & 0xFF)
            entries.push_back((cpu->GetStackCell(s) << 8) | (cpu->GetStackCell(s + 1) & 0xFF));
        return entries;
    }
    // Port A line n low with its interrupt enabled, keys enabled by KE.
    void LowPortLine(int mask)
    {
        SetReg(Reg::KEYCON, 0x80);
        SetReg(Reg::PAXIE, mask);
        SetReg(Reg::PADC, 0xFF);
        SetReg(Reg::PAPU, 0xFF & ~mask);
    }
    // Timer 0 with an overflow pending and TMR0IE set.
    void PendingTimer0()
    {
        SetReg(Reg::T0CON, 0x18);
        cpu->Timer0().Bind(cpu->SystemClock(), cpu->Registers());
        cpu->TickPeripherals(); // a bound timer overflows on its first step
        ASSERT_EQ(cpu->Timer0().GetOverflow(), 1);
    }
};

TEST_F(Interrupts, NothingIsTakenWhileGlintdIsClear)
{
    SetReg(Reg::TRL0L, 0);
    PendingTimer0();
    const int pc = PC();
    Step();
    EXPECT_EQ(PC(), pc + 1);
    EXPECT_EQ(cpu->Timer0().GetOverflow(), 1);
    Regs().SetGLINTD(1);
    const int interrupted = PC();
    Step(); // the check enters vector 8 and the handler's RETI runs at once
    EXPECT_EQ(PC(), interrupted);
    EXPECT_EQ(cpu->Timer0().GetOverflow(), 0);
    EXPECT_EQ(Reg(Reg::INTFLAG) & 1, 1);
    EXPECT_EQ(Regs().GetGLINTD(), 1);
}

TEST_F(Interrupts, EntryPushesTheInterruptedAddressAndClearsGlintd)
{
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 8\n"
                     "timervector: NOP\n"
                     "    RETI\n"
                     ".org 0x20\n"
                     "main: NOP\n"
                     "next: NOP\n"));
    PendingTimer0();
    Regs().SetGLINTD(1);
    Step(); // enters 8 and runs its NOP
    EXPECT_EQ(PC(), 9);
    EXPECT_EQ(Stack(), std::vector<int>{Label("main")});
    EXPECT_EQ(Regs().GetGLINTD(), 0);
    Step(); // RETI
    EXPECT_EQ(PC(), Label("main"));
    EXPECT_EQ(Regs().GetGLINTD(), 1);
    Step();
    EXPECT_EQ(PC(), Label("next"));
}

TEST_F(Interrupts, TwoPortLinesEnterVector2Twice)
{
    LowPortLine(0x03);
    SetReg(Reg::KEYCON, 0x40); // SCAN alone enables the port too
    Regs().SetGLINTD(1);
    const int interrupted = PC();
    ASSERT_EQ(cpu->ExecuteInstruction(), 0); // both entries, then RETI at 2
    EXPECT_EQ(Reg(Reg::PAIF), 0x03);
    // RETI popped the most recent entry (2): the stack still holds the
    // interrupted address, and execution continues at vector 2.
    EXPECT_EQ(PC(), 2);
    EXPECT_EQ(Stack(), std::vector<int>{interrupted});
}

TEST_F(Interrupts, NestedEntriesFromOneCheck)
{
    // Replace the port handler by a NOP to look at the stack after the check.
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    NOP\n"
                     ".org 8\n"
                     "    NOP\n"
                     ".org 0x20\n"
                     "main: NOP\n"));
    LowPortLine(0x03);
    Regs().SetGLINTD(1);
    Step();
    EXPECT_EQ(PC(), 3);
    EXPECT_EQ(Stack(), (std::vector<int>{2, Label("main")}));
    EXPECT_EQ(Regs().GetGLINTD(), 0);
    EXPECT_EQ(Reg(Reg::PAIF), 0x03);

    // Port A and timer 0 together: execution starts at 8.
    SetUp();
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    NOP\n"
                     ".org 8\n"
                     "    NOP\n"
                     ".org 0x20\n"
                     "main: NOP\n"));
    RunTo("main");
    LowPortLine(0x01);
    PendingTimer0();
    Regs().SetGLINTD(1);
    Step();
    EXPECT_EQ(PC(), 9);
    EXPECT_EQ(Stack(), (std::vector<int>{2, Label("main")}));
    EXPECT_EQ(Reg(Reg::INTFLAG) & 1, 1);
}

TEST_F(Interrupts, PortLinesNeedScanOrKe)
{
    LowPortLine(0xFF);
    SetReg(Reg::KEYCON, 0x00);
    Regs().SetGLINTD(1);
    const int pc = PC();
    Step();
    EXPECT_EQ(PC(), pc + 1);
    EXPECT_EQ(Reg(Reg::PAIF), 0);
    EXPECT_EQ(Regs().GetGLINTD(), 1);
}

TEST_F(Interrupts, PortRequestsAreLevels)
{
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    RETI\n"
                     ".org 0x20\n"
                     "main: NOP\n"));
    LowPortLine(0x10);
    Regs().SetGLINTD(1);
    // Every check with the line still low enters again; the handler's RETI
    // reopens the gate and returns to the interrupted address each time.
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(PC(), Label("main"));
        EXPECT_EQ(Reg(Reg::STKPTR), 0);
    }
}

TEST_F(Interrupts, NoInterruptDuringARepeat)
{
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    NOP\n"
                     ".org 0x20\n"
                     "main: REPEAT 0x40\n"
                     "rep: NOP\n"
                     "after: NOP\n"));
    RunTo("main");
    cpu->SetRegister(0x40, 3);
    Step(); // REPEAT
    LowPortLine(0x01);
    Regs().SetGLINTD(1);
    Step();
    Step();
    EXPECT_EQ(PC(), Label("rep"));
    Step(); // the last repetition clears the repeat
    EXPECT_EQ(PC(), Label("after"));
    Step(); // now the check enters vector 2
    EXPECT_EQ(PC(), 3);
    EXPECT_EQ(Stack(), std::vector<int>{Label("after")});
}

// The check sees requests that arrive between two instructions from outside
// the instruction set: a timer counted by hand, a port line driven low the
// way the key status drives it.
TEST_F(Interrupts, RequestsArrivingBetweenInstructionsAreTakenAtTheNextCheck)
{
    SetReg(Reg::T0CON, 0x18); // T0EN, TMR0IE
    Regs().SetGLINTD(1);
    Step(); // nothing asks
    EXPECT_EQ(Stack(), std::vector<int>{});
    cpu->Timer0().Bind(cpu->SystemClock(), cpu->Registers());
    cpu->Timer0().Count(); // a bound timer's count is 0: it overflows
    const int interrupted = PC();
    Step(); // enters 8, whose RETI runs at once
    EXPECT_EQ(PC(), interrupted);
    EXPECT_EQ(Reg(Reg::INTFLAG) & 1, 1);
    EXPECT_EQ(cpu->Timer0().GetOverflow(), 0);

    SetReg(Reg::KEYCON, 0x80);
    SetReg(Reg::PADC, 0xFF);
    SetReg(Reg::PAPU, 0xFF);
    SetReg(Reg::PAXIE, 0x04);
    Step();
    EXPECT_EQ(Reg(Reg::PAIF), 0);
    Regs().SetRawBit(Reg::PORTA, 2, 0);
    const int beforeLine = PC();
    ASSERT_EQ(cpu->ExecuteInstruction(), 0); // enters 2 and runs its RETI
    EXPECT_EQ(Reg(Reg::PAIF), 0x04);
    EXPECT_EQ(PC(), beforeLine);
    EXPECT_EQ(Regs().GetGLINTD(), 1);
}

// After each instruction the strobe lines show what the strobe control says,
// whatever wrote them or the control in between, and through the view that
// SFRBANK selects for ST, ALL and the line number.
TEST_F(Interrupts, StrobeLinesFollowEveryWriteOfTheirInputs)
{
    struct
    {
        const char* what;
        int reg, value;
        int wantL, wantH; // the lines after the next instruction
    } const writes[] = {
        {"display on, KE 0: lines untouched", Reg::LCDCON, 0x20, 0x5A, 0xA5},
        {"KE, ST, line 9", Reg::KEYCON, 0xA9, 0xFF, 0xFD},
        {"lines cleared from outside", Reg::STBL, 0x00, 0xFF, 0xFD},
        {"high lines cleared from outside", Reg::STBH, 0x00, 0xFF, 0xFD},
        {"alternate cells selected, their ST 0", Reg::SYSCON, 0x90, 0xFF, 0xFD},
        {"alternate KEYCON: ST, line 3", Reg::KEYCON, 0xA3, 0xF7, 0xFF},
        {"primary cells again", Reg::SYSCON, 0x10, 0xFF, 0xFD},
        {"ALL", Reg::KEYCON, 0xB9, 0x00, 0x00},
        {"line 0", Reg::KEYCON, 0xA0, 0xFE, 0xFF},
        {"display off", Reg::LCDCON, 0x00, 0x00, 0x00},
    };
    SetReg(Reg::STBL, 0x5A);
    SetReg(Reg::STBH, 0xA5);
    SetReg(Reg::KEYCON, 0x00);
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        SetReg(w.reg, w.value);
        Step();
        EXPECT_EQ(Reg(Reg::STBL), w.wantL);
        EXPECT_EQ(Reg(Reg::STBH), w.wantH);
        Step(); // and they stay so while nothing is written
        EXPECT_EQ(Reg(Reg::STBL), w.wantL);
        EXPECT_EQ(Reg(Reg::STBH), w.wantH);
    }
}

TEST_F(Interrupts, TimerInterruptEnableLeavesTheFlagAloneWhenClear)
{
    SetReg(Reg::TRL0L, 0);
    SetReg(Reg::T0CON, 0x18);
    cpu->Timer0().Bind(cpu->SystemClock(), cpu->Registers());
    cpu->TickPeripherals();
    SetReg(Reg::T0CON, 0x08); // TMR0IE off, the overflow still pending
    Regs().SetGLINTD(1);
    const int pc = PC();
    Step();
    EXPECT_EQ(PC(), pc + 1);
    EXPECT_EQ(cpu->Timer0().GetOverflow(), 1);
}

TEST_F(Interrupts, WakeupFromPortA)
{
    struct
    {
        int keycon, syscon, papu, pawake, porta;
        int wakes;
    } const cases[] = {
        // SCAN 0: a line wakes with its pull-up and wake enable, when low
        {0x00, 0x10, 0x01, 0x01, 0x00, 1},
        {0x00, 0x10, 0x00, 0x01, 0x00, 0},
        {0x00, 0x10, 0x01, 0x00, 0x00, 0},
        {0x00, 0x10, 0x01, 0x01, 0x01, 0},
        {0x80, 0x10, 0x80, 0x80, 0x7F, 1},
        // SCAN 1: only with MS1, then without the pull-up
        {0x40, 0x12, 0x00, 0x04, 0x00, 1},
        {0x40, 0x12, 0x00, 0x04, 0x04, 0},
        {0x40, 0x10, 0xFF, 0xFF, 0x00, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case keycon " << c.keycon << " papu " << c.papu);
        SetReg(Reg::KEYCON, c.keycon);
        SetReg(Reg::SYSCON, c.syscon);
        SetReg(Reg::PADC, 0x00);
        SetReg(Reg::PAPU, c.papu);
        SetReg(Reg::PAWAKE, c.pawake);
        SetReg(Reg::PORTA, c.porta);
        EXPECT_EQ(cpu->WakeupFromPorta(), c.wakes);
    }
}

TEST_F(Interrupts, IdleCpuWakesFromPortAWithoutEnteringAnInterrupt)
{
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    NOP\n"
                     ".org 0x20\n"
                     "main: SLEEP\n"
                     "after: NOP\n"
                     "    NOP\n"));
    RunTo("main");
    SetReg(Reg::SYSCON, 0x13); // MS0, MS1: idle
    Step();
    ASSERT_EQ(cpu->GetRunState(), CCpu::Idle);
    SetReg(Reg::PADC, 0x00);
    SetReg(Reg::PAPU, 0x01);
    SetReg(Reg::PAWAKE, 0x01);
    SetReg(Reg::PORTA, 0x01);
    for (int i = 0; i < 5; ++i) {
        HostClock::AdvanceVirtual(kTickNs);
        cpu->Drive();
    }
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    SetReg(Reg::PORTA, 0x00);
    HostClock::AdvanceVirtual(kTickNs);
    cpu->Drive(); // the tick wakes it; the same drive step runs "after"
    EXPECT_EQ(cpu->GetRunState(), CCpu::RunMain);
    EXPECT_EQ(PC(), Label("after") + 1);
    EXPECT_EQ(Stack(), std::vector<int>{});
}

TEST_F(Interrupts, SleepingWithScanNeverWakesFromPortA)
{
    SetReg(Reg::KEYCON, 0x40);
    SetReg(Reg::SYSCON, 0x10);
    SetReg(Reg::PAWAKE, 0xFF);
    SetReg(Reg::PAPU, 0xFF);
    for (int porta : {0x00, 0x0F, 0xFF}) {
        SetReg(Reg::PADC, 0x00);
        SetReg(Reg::PORTA, porta);
        EXPECT_EQ(cpu->WakeupFromPorta(), 0);
    }
}

TEST_F(Interrupts, StrobeOutput)
{
    struct
    {
        int lcdcon, keycon;
        int stbl, stbh; // before
        int wantL, wantH;
    } const cases[] = {
        {0x20, 0xA9, 0x11, 0x22, 0xFF, 0xFD}, // KE, ST, line 9
        {0x20, 0xA0, 0x11, 0x22, 0xFE, 0xFF}, // line 0
        {0x20, 0xAF, 0x11, 0x22, 0xFF, 0x7F}, // line 15
        {0x20, 0xB9, 0x11, 0x22, 0x00, 0x00}, // ALL
        {0x00, 0xA9, 0x11, 0x22, 0x00, 0x00}, // display off
        {0x00, 0xFF, 0x11, 0x22, 0x00, 0x00},
        {0x20, 0xE9, 0x11, 0x22, 0x11, 0x22}, // SCAN: unchanged
        {0x20, 0x29, 0x11, 0x22, 0x11, 0x22}, // KE 0
        {0x20, 0x89, 0x11, 0x22, 0x11, 0x22}, // ST 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LCDCON " << c.lcdcon << " KEYCON " << c.keycon);
        SetReg(Reg::LCDCON, c.lcdcon);
        SetReg(Reg::KEYCON, c.keycon);
        SetReg(Reg::STBL, c.stbl);
        SetReg(Reg::STBH, c.stbh);
        Step(); // every executed instruction refreshes the strobes
        EXPECT_EQ(Reg(Reg::STBL), c.wantL);
        EXPECT_EQ(Reg(Reg::STBH), c.wantH);
    }
}

} // namespace
