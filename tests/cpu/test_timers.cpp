// The system clock and the three timers, counted by the peripheral tick on
// the virtual clock.
#include "CpuTestSupport.h"

namespace {

using namespace cputest;

class Timers : public CpuTest
{
protected:
    void SetUp() override
    {
        CpuTest::SetUp();
        ASSERT_TRUE(Load("loop: JMP loop\n"));
        // The clock's first step: from now on both ticks are set.
        cpu->Drive();
    }
    // One peripheral tick: 30 us of host time, then one drive step.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            HostClock::AdvanceVirtual(kTickNs);
            cpu->Drive();
        }
    }
    int IntFlag() const { return Reg(Reg::INTFLAG); }
};

TEST(SystemClock, FirstStepHasOnlyTheSubTick)
{
    CSystemClock clock;
    EXPECT_EQ(clock.GetMainTick(), 0);
    EXPECT_EQ(clock.GetSubTick(), 0);
    clock.Step();
    EXPECT_EQ(clock.GetMainTick(), 0);
    EXPECT_EQ(clock.GetSubTick(), 1);
    for (int i = 0; i < 5; ++i) {
        clock.Step();
        EXPECT_EQ(clock.GetMainTick(), 1);
        EXPECT_EQ(clock.GetSubTick(), 1);
    }
}

TEST_F(Timers, LoadValues)
{
    struct
    {
        int trlLow, trlHigh, psr, timer0, timer1, timer2;
    } const cases[] = {
        {0x00, 0x00, 0, 1, 4, 1},        {0xFF, 0xFF, 3, 4194304, 65536, 2048},
        {0x09, 0x00, 2, 160, 640, 40},   {0x00, 0x01, 1, 1028, 16, 2},
        {0xFF, 0x00, 0, 256, 1024, 256},
    };
    for (const auto& c : cases) {
        SetReg(Reg::TRL0L, c.trlLow);
        SetReg(Reg::TRL0H, c.trlHigh);
        SetReg(Reg::TRL1, c.trlLow);
        SetReg(Reg::TRL2, c.trlLow);
        SetReg(Reg::T0CON, c.psr);
        SetReg(Reg::T1CON, c.psr);
        SetReg(Reg::MWTCON, c.psr);
        EXPECT_EQ(cpu->Timer0().LoadValue(), c.timer0);
        EXPECT_EQ(cpu->Timer1().LoadValue(), c.timer1);
        EXPECT_EQ(cpu->Timer2().LoadValue(), c.timer2);
    }
}

TEST_F(Timers, NothingCountsBeforeTheClocksFirstStep)
{
    CpuTest::SetUp(); // a fresh CPU whose clock has not stepped
    ASSERT_TRUE(Load("loop: JMP loop\n"));
    SetReg(Reg::T1CON, 0x08);
    const int count = cpu->Timer1().GetCount();
    HostClock::AdvanceVirtual(kTickNs);
    EXPECT_EQ(cpu->Drive(), CCpu::NothingCompleted);
    EXPECT_EQ(cpu->Timer1().GetCount(), count);
    EXPECT_EQ(PC(), 0);
}

TEST_F(Timers, OverflowOnTheStepAfterTheCountRunsOut)
{
    SetReg(Reg::TRL1, 0);
    SetReg(Reg::T1CON, 0x08); // load value 4
    for (int period = 0; period < 3; ++period) {
        Tick(4);
        EXPECT_EQ(IntFlag() & 0x02, 0) << period;
        Tick();
        EXPECT_EQ(IntFlag() & 0x02, 0x02) << period;
        // With TMR1IE 0 the overflow is taken at once.
        EXPECT_EQ(cpu->Timer1().GetOverflow(), 0);
        SetReg(Reg::INTFLAG, 0);
    }
}

TEST_F(Timers, TimersCountInHostTimeNotInstructions)
{
    SetReg(Reg::TRL2, 0);
    SetReg(Reg::MWTCON, 0x08); // load value 1: overflow every 2 counting steps
    for (int i = 0; i < 1000; ++i)
        cpu->Drive();
    EXPECT_EQ(cpu->Timer2().GetCount(), 1);
    Tick();
    EXPECT_EQ(cpu->Timer2().GetCount(), 0);
    Tick();
    EXPECT_EQ(IntFlag(), 0x04);
}

TEST_F(Timers, NeverStartedTimerOverflowsOnItsFirstStep)
{
    SetReg(Reg::T0CON, 0x08); // starts it: count 1
    cpu->Timer0().Bind(cpu->SystemClock(), cpu->Registers());
    Tick();
    EXPECT_EQ(IntFlag(), 0x01);
}

TEST_F(Timers, T0csFreezesTimer0)
{
    SetReg(Reg::TRL0L, 9);
    SetReg(Reg::T0CON, 0x08); // count 10
    Tick(3);
    EXPECT_EQ(cpu->Timer0().GetCount(), 7);
    SetReg(Reg::T0CON, 0x0C);
    Tick(5);
    EXPECT_EQ(cpu->Timer0().GetCount(), 7);
    SetReg(Reg::T0CON, 0x08); // T0EN stays 1: no restart, resumes
    Tick(2);
    EXPECT_EQ(cpu->Timer0().GetCount(), 5);
}

TEST_F(Timers, ReenablingRestartsWithAFreshLoad)
{
    SetReg(Reg::TRL0L, 9);
    SetReg(Reg::T0CON, 0x08);
    Tick(6);
    EXPECT_EQ(cpu->Timer0().GetCount(), 4);
    SetReg(Reg::T0CON, 0x00);
    Tick(3); // disabled: frozen
    EXPECT_EQ(cpu->Timer0().GetCount(), 4);
    SetReg(Reg::T0CON, 0x08);
    EXPECT_EQ(cpu->Timer0().GetCount(), 10);
}

TEST_F(Timers, NewPrescalerTakesEffectAtTheNextReload)
{
    SetReg(Reg::TRL0L, 1);
    SetReg(Reg::T0CON, 0x09); // enable and T0PSR 1 at once: loaded with T0PSR 0
    EXPECT_EQ(cpu->Timer0().GetCount(), 2);
    Tick(3);
    EXPECT_EQ(IntFlag(), 0x01);
    EXPECT_EQ(cpu->Timer0().GetCount(), 8); // reloaded with T0PSR 1
}

TEST_F(Timers, EnabledInterruptKeepsTheOverflowPending)
{
    SetReg(Reg::TRL2, 0);
    SetReg(Reg::MWTCON, 0x18); // TMR2IE
    Tick(2);
    EXPECT_EQ(IntFlag(), 0x04);
    EXPECT_EQ(cpu->Timer2().GetOverflow(), 1);
    EXPECT_EQ(cpu->Timer2().TakeOverflow(), 1);
    EXPECT_EQ(cpu->Timer2().TakeOverflow(), 0);
}

TEST_F(Timers, IdleStateCountsOnlyTimer1AndWakesOnItsOverflow)
{
    SetReg(Reg::TRL0L, 0);
    SetReg(Reg::T0CON, 0x08);
    SetReg(Reg::TRL1, 0);
    SetReg(Reg::T1CON, 0x88); // T1WKEN, T1EN: load value 4
    SetReg(Reg::SYSCON, 0x13);
    cpu->SetRunState(CCpu::Idle);
    const int timer0 = cpu->Timer0().GetCount();
    Tick(4);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(cpu->Timer0().GetCount(), timer0);
    Tick();
    EXPECT_EQ(cpu->GetRunState(), CCpu::RunMain); // MS0 1
    EXPECT_EQ(IntFlag(), 0x02);
    EXPECT_EQ(cpu->Timer1().GetOverflow(), 0);
}

TEST_F(Timers, IdleWithoutWakeEnableStaysIdle)
{
    SetReg(Reg::TRL1, 0);
    SetReg(Reg::T1CON, 0x18); // TMR1IE, no T1WKEN
    SetReg(Reg::SYSCON, 0x12);
    cpu->SetRunState(CCpu::Idle);
    Tick(10);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(cpu->Timer1().GetOverflow(), 1);
    EXPECT_EQ(IntFlag(), 0);
}

// A write that sets a timer's enable starts the timer with the reload and
// prescaler as they were before it, whatever is written after it: the start
// is made with the instruction, on the long path from reset and on the
// steady path alike, and before the next tick counts after a write from
// outside the program.
TEST_F(Timers, AStartLoadsTheRegistersAsTheEnableWriteFoundThem)
{
    const char* const program = "        NOP             ; settles the clock (the steady row)\n"
                                "start:  MOV T0CON,A     ; T0EN\n"
                                "        MOV A,#19\n"
                                "        MOV TRL0L,A     ; a new reload after the start\n"
                                "done:   JMP done\n";
    for (const bool steady : {false, true}) {
        SCOPED_TRACE(steady ? "steady path" : "from reset");
        cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        ResetRegisters(*cpu);
        ASSERT_TRUE(Load(program));
        if (steady)
            ASSERT_EQ(Step(), CCpu::Completed);
        else
            Regs().SetPC(Label("start"));
        SetReg(Reg::TRL0L, 9);
        SetReg(Reg::T0CON, 0x01); // prescaler field 1 (x 4), not enabled
        SetReg(Reg::ACC, 0x08);   // enabled, prescaler field 0
        const uint32_t attention = Regs().Attention();
        ASSERT_EQ((attention & CpuReason::kClockSettling) != 0, !steady);

        ASSERT_EQ(Step(), CCpu::Completed);
        EXPECT_EQ(Regs().ChangedInputs() & WatchedInput::TimerStart, 0u) << "start not made";
        RunTo("done");
        EXPECT_EQ(cpu->Timer0().GetCount(), 40); // (9 + 1) x 4
    }

    // From outside: the start is made before the tick counts.
    SetReg(Reg::T0CON, 0x00);
    SetReg(Reg::TRL0L, 4);
    SetReg(Reg::T0CON, 0x08);
    SetReg(Reg::TRL0L, 9);
    Tick();
    EXPECT_EQ(cpu->Timer0().GetCount(), 4); // 5, counted once
    EXPECT_EQ(IntFlag(), 0);
}

} // namespace
