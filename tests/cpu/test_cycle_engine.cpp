// Configuration, the machine-cycle engine and run states, unknown words and
// bodies, the peripheral tick in host time and SLEEP.
#include "CpuTestSupport.h"

#include <chrono>

namespace {

using namespace cputest;

class CycleEngine : public CpuTest
{
};

TEST_F(CycleEngine, InitializeConfiguresTheBody)
{
    const uint16_t word = 0x1234;
    cpu->LoadProgram(&word, 100, 1);
    cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    EXPECT_EQ(cpu->GetSubBody(), 0);
    EXPECT_EQ(cpu->GetSfrCount(), 0x40);
    EXPECT_EQ(cpu->GetCommonRamSize(), 64);
    EXPECT_EQ(cpu->GetBankCount(), 64);
    EXPECT_EQ(cpu->GetBodyParam(), 4);
    EXPECT_EQ(cpu->GetBodyFamily(), 3);
    EXPECT_TRUE(cpu->GetBodyName().Is("KRT2480"));
    EXPECT_EQ(cpu->GetRunState(), CCpu::RunMain);
    EXPECT_EQ(cpu->GetCyclePhase(), 1);
    EXPECT_EQ(cpu->GetCycleCount(), 1);
    EXPECT_EQ(cpu->GetRepeatCount(), 0);
    EXPECT_EQ(cpu->GetTickReference(), kClockStart);
    for (int32_t a = 0; a < CCpu::kProgramWords; ++a)
        ASSERT_EQ(cpu->ReadProgramWord(a), 0) << a;
}

TEST_F(CycleEngine, FamilyNoneChangesNothing)
{
    ASSERT_TRUE(Load("NOP\n"));
    const uint16_t word = 0x4E55;
    cpu->LoadProgram(&word, 0, 1);
    cpu->SetRunState(CCpu::Idle);
    cpu->Initialize(1, 9, 255, BodyName("KRT9999"), 1, 7, 7);
    EXPECT_EQ(cpu->ReadProgramWord(0), 0x4E55);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(cpu->GetBankCount(), 64);
    EXPECT_EQ(cpu->GetSubBody(), 0);
}

TEST_F(CycleEngine, UnknownBodyExecutesNothingButCountsCycles)
{
    CCpu other;
    other.Initialize(64, 4, 3, BodyName("krt2480"), 0, 0, 0); // names are case-sensitive
    EXPECT_EQ(other.GetSubBody(), 255);
    EXPECT_EQ(other.GetSfrCount(), 0);
    EXPECT_EQ(other.GetCommonRamSize(), 0);
    const uint16_t program[] = {0x4E55, 0x0003};
    other.LoadProgram(program, 0, 2);
    int completed = 0;
    for (int i = 0; i < 10; ++i)
        completed += other.Drive() == CCpu::Completed;
    EXPECT_EQ(completed, 9); // the clock's first step gives no main tick
    EXPECT_EQ(other.GetTotalCycles(), 9);
    EXPECT_EQ(other.Registers().GetPC(), 0);
    EXPECT_EQ(other.Registers().GetACC(), 0);

    // The further bodies of the family are recognised, but execute nothing.
    other.Initialize(64, 4, 3, BodyName("KRTP2150"), 0, 0, 0);
    EXPECT_NE(other.GetSubBody(), 255);
    EXPECT_NE(other.GetSubBody(), 0);
}

TEST_F(CycleEngine, OneAndTwoCycleInstructions)
{
    ASSERT_TRUE(Load("    TBLRD 0x40\n"
                     "    NOP\n"));
    cpu->SetTotalCycles(0);
    // The clock's first step after construction has no main tick.
    EXPECT_EQ(cpu->Drive(), CCpu::NothingCompleted);
    EXPECT_EQ(PC(), 0);
    // A two-cycle instruction executes in its first cycle...
    EXPECT_EQ(cpu->Drive(), CCpu::NothingCompleted);
    EXPECT_EQ(PC(), 1);
    EXPECT_EQ(cpu->GetCyclePhase(), 2);
    EXPECT_EQ(cpu->GetTotalCycles(), 0);
    // ...and completes in the second, during which nothing executes.
    EXPECT_EQ(cpu->Drive(), CCpu::Completed);
    EXPECT_EQ(PC(), 1);
    EXPECT_EQ(cpu->GetTotalCycles(), 2);
    EXPECT_EQ(cpu->GetCyclePhase(), 1);
    EXPECT_EQ(cpu->Drive(), CCpu::Completed);
    EXPECT_EQ(PC(), 2);
    EXPECT_EQ(cpu->GetTotalCycles(), 3);
}

TEST_F(CycleEngine, TotalCyclesWrap)
{
    ASSERT_TRUE(Load("loop: JMP loop\n"));
    cpu->SetTotalCycles(INT32_MAX);
    Step();
    EXPECT_EQ(cpu->GetTotalCycles(), INT32_MIN);
}

TEST_F(CycleEngine, LowPowerStatesExecuteNothing)
{
    ASSERT_TRUE(Load("    INC 0x40\n"));
    for (int state : {CCpu::Sleeping, CCpu::Idle}) {
        cpu->SetRunState(state);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cpu->Drive(), CCpu::Completed);
        EXPECT_EQ(PC(), 0);
        EXPECT_EQ(Common(0), 0);
    }
    cpu->SetRunState(7);
    EXPECT_EQ(cpu->Drive(), CCpu::NothingCompleted);
    EXPECT_EQ(PC(), 0);
}

TEST_F(CycleEngine, ClockSelectFollowsMs0)
{
    cpu->SetRunState(CCpu::RunMain);
    SetReg(Reg::SYSCON, 0x00);
    EXPECT_EQ(cpu->ApplyClockSelect(), 0);
    EXPECT_EQ(cpu->GetRunState(), CCpu::RunSub);
    SetReg(Reg::SYSCON, 0x01);
    EXPECT_EQ(cpu->ApplyClockSelect(), 1);
    EXPECT_EQ(cpu->GetRunState(), CCpu::RunMain);
    for (int state : {CCpu::Sleeping, CCpu::Idle}) {
        cpu->SetRunState(state);
        cpu->ApplyClockSelect();
        EXPECT_EQ(cpu->GetRunState(), state);
    }
}

TEST_F(CycleEngine, UnknownWordsStopWithNothingChanged)
{
    for (uint16_t word : {0x0003, 0x001F, 0x0040, 0x00FF, 0x2B00, 0x2BFD}) {
        SCOPED_TRACE(word);
        SetUp();
        const uint16_t program[] = {0x2C40, word}; // TBLRD 0x40 (2 cycles), then the word
        cpu->LoadProgram(program, 0, 2);
        Step();
        ASSERT_EQ(PC(), 1);
        SetReg(Reg::ACC, 0x11);
        const int status = Status();
        EXPECT_EQ(Step(), CCpu::UnknownInstruction);
        EXPECT_EQ(PC(), 1);
        EXPECT_EQ(cpu->GetCycleCount(), 2); // the last instruction's
        EXPECT_EQ(cpu->GetCyclePhase(), 1);
        EXPECT_EQ(Acc(), 0x11);
        EXPECT_EQ(Status(), status);
        EXPECT_EQ(cpu->Drive(), CCpu::UnknownInstruction); // met again
    }
}

TEST_F(CycleEngine, PeripheralTickIsDueOncePer30Microseconds)
{
    // The reference is the Initialize of the fixture at kClockStart.
    EXPECT_FALSE(cpu->PeripheralTickDue());
    HostClock::AdvanceVirtual(kTickNs - 1);
    EXPECT_FALSE(cpu->PeripheralTickDue());
    HostClock::AdvanceVirtual(1);
    EXPECT_TRUE(cpu->PeripheralTickDue());
    EXPECT_EQ(cpu->GetTickReference(), kClockStart + kTickNs);
    EXPECT_FALSE(cpu->PeripheralTickDue());
    // A long gap gives one tick, not a burst.
    HostClock::AdvanceVirtual(kTickNs * 100);
    EXPECT_TRUE(cpu->PeripheralTickDue());
    EXPECT_FALSE(cpu->PeripheralTickDue());
    // A gap far beyond what a 64-bit microsecond product would hold.
    HostClock::AdvanceVirtual(INT64_C(1) << 60);
    EXPECT_TRUE(cpu->PeripheralTickDue());

    // No reference time before Initialize.
    CCpu unstarted;
    HostClock::AdvanceVirtual(kTickNs * 10);
    EXPECT_FALSE(unstarted.PeripheralTickDue());

    // A counter reading of 0 is no time.
    HostClock::UseVirtualClock(0);
    EXPECT_FALSE(cpu->PeripheralTickDue());
}

// On the host's clock the counter is read less often than every step; ticks
// must still never come closer than 30 microseconds to each other.
TEST_F(CycleEngine, HostClockTicksAreNeverCloserThan30Microseconds)
{
    HostClock::UseHostClock();
    CCpu host;
    host.Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    int64_t last = host.GetTickReference();
    int ticks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (ticks < 50 && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 1000; ++i) {
            if (!host.PeripheralTickDue())
                continue;
            const int64_t now = host.GetTickReference();
            EXPECT_GE(now - last, 30000);
            last = now;
            ++ticks;
        }
    }
    EXPECT_GT(ticks, 0);
}

TEST_F(CycleEngine, SleepEntersIdleOrSleepingState)
{
    ASSERT_TRUE(Load("    SLEEP\n"
                     "after: JMP after\n"));
    SetReg(Reg::SYSCON, 0x12); // MS1: idle, no pause
    const int64_t before = HostClock::Counter();
    EXPECT_EQ(Step(), CCpu::Completed);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(HostClock::Counter(), before);

    SetUp();
    ASSERT_TRUE(Load("    SLEEP\n"
                     "after: JMP after\n"));
    SetReg(Reg::SYSCON, 0x10);
    SetReg(Reg::STATUS, 0xC5);
    cpu->SetTotalCycles(0);
    const int64_t start = HostClock::Counter();
    EXPECT_EQ(Step(), CCpu::Completed);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Sleeping);
    EXPECT_EQ(HostClock::Counter() - start, 10 * 1000000); // the 10 ms pause
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(Status(), 0xC5);
    EXPECT_EQ(cpu->GetTotalCycles(), 1);
}

TEST_F(CycleEngine, SleepHonoursAPendingRepetition)
{
    ASSERT_TRUE(Load("    REPEAT 0x40\n"
                     "sleep: SLEEP\n"
                     "after: JMP after\n"));
    cpu->SetRegister(0x40, 2);
    SetReg(Reg::SYSCON, 0x12);
    Run(2);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(PC(), Label("sleep"));
}

} // namespace
