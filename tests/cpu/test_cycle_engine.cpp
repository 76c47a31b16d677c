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

// Paced readings, followed step by step on the virtual clock: the clock
// moves by a fixed time per drive step, as the host's does under a caller of
// steady speed.
class PacedClock : public CycleEngine
{
protected:
    struct Tick
    {
        int64_t seen;      // clock reading at the step that saw it
        int64_t reference; // start of the next period
    };
    // Calls PeripheralTickDue once per step, the clock `stepNs` further
    // each time, and returns the ticks seen.
    std::vector<Tick> RunSteps(int64_t steps, int64_t stepNs)
    {
        std::vector<Tick> ticks;
        for (int64_t i = 0; i < steps; ++i) {
            HostClock::AdvanceVirtual(stepNs);
            if (cpu->PeripheralTickDue())
                ticks.push_back({HostClock::Counter(), cpu->GetTickReference()});
        }
        return ticks;
    }
    // Readings about a spacing apart; while the interval grows towards it,
    // up to twice that.
    static constexpr int64_t kMostLateNs = 2 * CCpu::kClockCheckMicroseconds * 1000;
};

TEST_F(PacedClock, TicksKeepTheirRateAndAreSeenLittleLate)
{
    for (int64_t stepNs : {10, 37, 400}) {
        SCOPED_TRACE(stepNs);
        cpu->PaceClockReadings(true);
        const int64_t start = cpu->GetTickReference();
        const std::vector<Tick> ticks = RunSteps(3000000 / stepNs, stepNs); // 3 ms
        ASSERT_GE(ticks.size(), 99u);
        EXPECT_LE(ticks.size(), 100u);
        int64_t previous = start;
        for (const Tick& t : ticks) {
            EXPECT_EQ(t.reference - previous, kTickNs); // no drift, no doubled tick
            EXPECT_GE(t.seen, t.reference);
            EXPECT_LE(t.seen - t.reference, kMostLateNs + stepNs);
            previous = t.reference;
        }
    }
}

TEST_F(PacedClock, AGapOfAPeriodGivesOneTickAndStartsAfresh)
{
    cpu->PaceClockReadings(true);
    RunSteps(100000, 10);
    HostClock::AdvanceVirtual(1000000); // the caller stalls for 1 ms
    std::vector<Tick> ticks = RunSteps(10000, 10);
    ASSERT_FALSE(ticks.empty());
    const Tick first = ticks.front();
    EXPECT_EQ(first.reference, first.seen); // the period starts at the reading
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].reference - ticks[i - 1].reference, kTickNs);
    EXPECT_LE(ticks.size(), size_t(100000 / kTickNs) + 1); // 100 us: no burst
}

TEST_F(PacedClock, ASlowerCallerShortensTheIntervalAtOnce)
{
    cpu->PaceClockReadings(true);
    RunSteps(300000, 10);
    // 50 times slower: the reading in progress comes late once, and the
    // readings are about a spacing apart again from the next but one.
    const std::vector<Tick> ticks = RunSteps(4000, 500); // 2 ms
    ASSERT_GE(ticks.size(), 2u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i].reference - ticks[i - 1].reference, kTickNs);
        if (i >= 2) { // after two readings at the new speed
            EXPECT_LE(ticks[i].seen - ticks[i].reference, kMostLateNs + 500) << i;
        }
    }
}

// Through Drive the steady state reads the clock by its cycle budget; the
// peripheral tick keeps its period and the virtual clock stays exact.
TEST_F(CycleEngine, DriveSeesEveryTickPacedOrNot)
{
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced);
        SetUp();
        ASSERT_TRUE(Load("loop: NOP\n"
                         "    TBLRD 0x40\n"
                         "    JMP loop\n"));
        cpu->PaceClockReadings(paced);
        int64_t reference = cpu->GetTickReference();
        int ticks = 0;
        for (int i = 0; i < 200000; ++i) { // 2 ms at 10 ns a step
            HostClock::AdvanceVirtual(10);
            ASSERT_NE(cpu->Drive(), CCpu::UnknownInstruction);
            if (cpu->GetTickReference() == reference)
                continue;
            const int64_t late = HostClock::Counter() - cpu->GetTickReference();
            EXPECT_EQ(cpu->GetTickReference() - reference, kTickNs);
            EXPECT_LE(late, paced ? kTickNs / 10 : 0);
            reference = cpu->GetTickReference();
            ++ticks;
        }
        EXPECT_EQ(ticks, 2000000 / kTickNs);
    }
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
