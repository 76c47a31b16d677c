// The CPU's rest: the idle state's ticks that can only count timer 1, done
// at once, against the same ticks done drive step by drive step.
#include "CpuTestSupport.h"

#include <cstdint>

namespace {

using namespace cputest;

constexpr int kT1enBit = 0x08, kTmr1ieBit = 0x10, kT1wkenBit = 0x80;

// Everything of the CPU that the ticks of a rest touch or that shows what
// they did.
struct Snapshot
{
    int32_t runState, pc, wakes, count, overflow, intflag, totalCycles;
    int64_t tickReference, lastReading, clock;
    bool operator==(const Snapshot& o) const
    {
        return runState == o.runState && pc == o.pc && wakes == o.wakes && count == o.count &&
               overflow == o.overflow && intflag == o.intflag && totalCycles == o.totalCycles &&
               tickReference == o.tickReference && lastReading == o.lastReading && clock == o.clock;
    }
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    return out << "state " << s.runState << " pc " << s.pc << " wakes " << s.wakes << " count "
               << s.count << " overflow " << s.overflow << " INTFLAG " << s.intflag << " cycles "
               << s.totalCycles << " reference " << s.tickReference << " reading " << s.lastReading
               << " clock " << s.clock;
}

class Rest : public CpuTest
{
protected:
    // A fresh CPU on a fresh clock that sleeps in the idle state, counts
    // its wake-ups in common RAM 0x40 and sleeps again.
    void Prepare(int t1con, int reload)
    {
        CpuTest::TearDown();
        CpuTest::SetUp();
        ASSERT_TRUE(Load("loop: SLEEP\n"
                         "    INC 0x40\n"
                         "    JMP loop\n"));
        SetReg(Reg::SYSCON, Reg(Reg::SYSCON) | 0x02); // MS1: SLEEP idles
        SetReg(Reg::TRL1, reload);
        SetReg(Reg::T1CON, t1con & 3); // the prescaler before the start
        SetReg(Reg::T1CON, t1con);
    }
    // One pass of a runner that moves the clock by stepNs before each.
    void Pass(int64_t stepNs)
    {
        HostClock::AdvanceVirtual(stepNs);
        Step();
    }
    Snapshot Take() const
    {
        return {cpu->GetRunState(),           cpu->Registers().GetPC(),
                cpu->GetSFRegister(0x40),     cpu->Timer1().GetCount(),
                cpu->Timer1().GetOverflow(),  cpu->Registers().GetRegister(Reg::INTFLAG),
                cpu->GetTotalCycles(),        cpu->GetTickReference(),
                cpu->GetLastCounterReading(), HostClock::Counter()};
    }
};

TEST_F(Rest, CountingStepsAtOnceIsCountingThemOneByOne)
{
    struct
    {
        int t1con, reload;
        int64_t steps;
    } const cases[] = {
        {0x08, 0, 0},       {0x08, 0, 4},        {0x08, 0, 5},   {0x08, 0, 6},
        {0x08, 0, 11},      {0x09, 3, 64},       {0x09, 3, 65},  {0x09, 3, 1000},
        {0x0B, 255, 65537}, {0x0B, 255, 200000}, {0x0A, 9, 641}, {0x0A, 9, 1282},
    };
    for (const auto& c : cases) {
        for (int preset = 0; preset < 2; ++preset) {
            int32_t stepped[2] = {}, counted[2] = {};
            for (int way = 0; way < 2; ++way) {
                SetReg(Reg::T1CON, 0);
                SetReg(Reg::TRL1, c.reload);
                SetReg(Reg::T1CON, c.t1con & 3);
                SetReg(Reg::T1CON, c.t1con); // starts: count = load value
                CTimer1& timer = cpu->Timer1();
                // Some steps first, so the count is not the load value.
                for (int k = 0; k < preset * 3; ++k)
                    timer.Count();
                timer.TakeOverflow();
                if (way == 0)
                    for (int64_t k = 0; k < c.steps; ++k)
                        timer.Count();
                else
                    timer.CountSteps(c.steps);
                int32_t* out = way == 0 ? stepped : counted;
                out[0] = timer.GetCount();
                out[1] = timer.GetOverflow();
            }
            EXPECT_EQ(counted[0], stepped[0]) << c.t1con << " " << c.reload << " " << c.steps;
            EXPECT_EQ(counted[1], stepped[1]) << c.t1con << " " << c.reload << " " << c.steps;
        }
    }
}

// The same passes, once each run and once with the resting ones done at
// once: the CPU ends exactly as it did, and the resting ones were skipped.
TEST_F(Rest, SkippedStepsLeaveTheCpuAsSteppingDoes)
{
    struct
    {
        int t1con, reload;
        int64_t stepNs, passes;
        bool rests;
    } const cases[] = {
        {kT1wkenBit | kT1enBit | 0, 0, 250, 20000, true},  // a wake every 5 ticks
        {kT1wkenBit | kT1enBit | 1, 3, 97, 400000, true},  // 65 ticks, an odd step
        {kT1wkenBit | kT1enBit | 2, 1, 30000, 3000, true}, // one tick per step
        {kT1wkenBit | kT1enBit | 0, 2, 40000, 3000, true}, // steps longer than a tick
        {kT1wkenBit | kT1enBit | 0, 0, 1, 2000000, true},  // 30000 steps per tick
        {kT1enBit | 3, 0, 250, 300000, true},              // overflows, never wakes
        {kT1wkenBit | 0, 0, 250, 20000, true},             // timer 1 stopped: no wake
        // TMR1IE keeps the overflow flag, which wakes the idle CPU at every
        // tick: no rest after the first wake.
        {kT1wkenBit | kTmr1ieBit | kT1enBit, 1, 250, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "T1CON " << c.t1con << " TRL1 " << c.reload << " step " << c.stepNs);
        Prepare(c.t1con, c.reload);
        for (int64_t k = 0; k < c.passes; ++k)
            Pass(c.stepNs);
        const Snapshot stepped = Take();

        Prepare(c.t1con, c.reload);
        int64_t run = 0;
        for (int64_t k = 0; k < c.passes;) {
            const int64_t skipped = cpu->SkipRestingSteps(c.passes - k, c.stepNs);
            HostClock::AdvanceVirtual(skipped * c.stepNs);
            k += skipped;
            if (k == c.passes)
                break;
            Pass(c.stepNs);
            ++run;
            ++k;
        }
        EXPECT_EQ(Take(), stepped);
        if (c.rests)
            EXPECT_LT(run, c.passes / 2);
        else
            EXPECT_GT(run, c.passes * 9 / 10);
    }
}

TEST_F(Rest, NoRestWhileAPortLineWakesOrTheCpuExecutes)
{
    Prepare(kT1wkenBit | kT1enBit, 0);
    EXPECT_EQ(cpu->TicksAtRest(), 0); // executing
    Pass(250);
    Pass(250);
    ASSERT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(cpu->TicksAtRest(), cpu->Timer1().GetCount());
    // Scan line 1 pulled up and wake-enabled, then low.
    SetReg(Reg::PAPU, 0x02);
    SetReg(Reg::PAWAKE, 0x02);
    Regs().SetRawBit(Reg::PORTA, 1, 0);
    EXPECT_EQ(cpu->TicksAtRest(), 0);
    EXPECT_EQ(cpu->SkipRestingSteps(1000, 250), 0);

    // Asleep (MS1 0) nothing ticks: every step rests, the clock aside.
    Prepare(0, 0);
    SetReg(Reg::SYSCON, Reg(Reg::SYSCON) & ~0x02);
    Pass(250);
    ASSERT_EQ(cpu->GetRunState(), CCpu::Sleeping);
    const Snapshot before = Take();
    EXPECT_EQ(cpu->TicksAtRest(), CCpu::kRestsForever);
    EXPECT_EQ(cpu->SkipRestingSteps(12345, 250), 12345);
    EXPECT_EQ(Take(), before);
    // However many are asked for, their time stays representable.
    const int64_t many = cpu->SkipRestingSteps(INT64_MAX, 1000000000);
    EXPECT_GT(many, 0);
    EXPECT_LE(many, INT64_MAX / 1000000000);
}

// The host's scheme (paced readings): the rest ends a margin before the
// tick that may wake the CPU; the ticks that fell due in it are done on
// waking, each when it fell due, and never the waking one.
TEST_F(Rest, TheHostsRestEndsBeforeTheWakingTickAndCatchesUp)
{
    Prepare(kT1wkenBit | kT1enBit | 1, 7); // load 128
    cpu->PaceClockReadings(true);
    for (int k = 0; k < 4 && cpu->GetRunState() != CCpu::Idle; ++k)
        Step();
    ASSERT_EQ(cpu->GetRunState(), CCpu::Idle);
    const int32_t count = cpu->Timer1().GetCount();
    const int64_t reference = cpu->GetTickReference();
    int64_t deadline = 0, ticks = 0;
    ASSERT_TRUE(cpu->RestDeadline(deadline, ticks));
    EXPECT_EQ(ticks, count);
    const int64_t margin = int64_t(CCpu::kRestMarginMicroseconds) * 1000;
    EXPECT_EQ(deadline, reference + (count + 1) * kTickNs - margin);

    // 40.5 ticks later: 40 are done.
    HostClock::AdvanceVirtual(40 * kTickNs + kTickNs / 2);
    cpu->CatchUpRest(ticks);
    EXPECT_EQ(cpu->Timer1().GetCount(), count - 40);
    EXPECT_EQ(cpu->GetTickReference(), reference + 40 * kTickNs);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);

    // Far beyond the waking tick: all but that one are done.
    HostClock::AdvanceVirtual(1000 * kTickNs);
    cpu->CatchUpRest(cpu->TicksAtRest());
    EXPECT_EQ(cpu->Timer1().GetCount(), 0);
    EXPECT_EQ(cpu->Timer1().GetOverflow(), 0);
    EXPECT_EQ(cpu->GetRunState(), CCpu::Idle);
    // The next drive steps meet the waking tick once, and the CPU wakes.
    for (int k = 0; k < 2 * CCpu::kMaxClockCheckInterval && cpu->GetRunState() == CCpu::Idle; ++k)
        cpu->Drive();
    EXPECT_NE(cpu->GetRunState(), CCpu::Idle);
    EXPECT_EQ(cpu->Timer1().GetCount(), cpu->Timer1().LoadValue());

    // Too close to the waking tick for a rest: none.
    Prepare(kT1wkenBit | kT1enBit, 0); // load 4: the wake 150 us away
    cpu->PaceClockReadings(true);
    for (int k = 0; k < 4 && cpu->GetRunState() != CCpu::Idle; ++k)
        Step();
    ASSERT_EQ(cpu->GetRunState(), CCpu::Idle);
    EXPECT_FALSE(cpu->RestDeadline(deadline, ticks));
}

} // namespace
