// The machine's rest: the worker thread blocks while the CPU rests and wakes
// for a key, ON, Stop or the tick that may wake the CPU; a caller-driven
// machine does its resting passes at once. Host time is the virtual clock.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <KeyTable.h>

namespace {

using namespace machinetest;

// Sleeps (MS1 from SYSMODE), counts its wake-ups in FSR0 and waits for
// scan line 1 to be up again before it sleeps again. Scan line 1 pulled up
// and wake-enabled, strobe line 1 low; timer 1 as TIMERMODE and TIMERLOAD
// say.
const char* const kSleeper = "    LJMP main\n"
                             ".org 0x20\n"
                             "main: MOV A,#0xFF\n"
                             "    MOV PAPU,A\n"
                             "    MOV A,#0x02\n"
                             "    MOV PAWAKE,A\n"
                             "    MOV A,#0x00\n"
                             "    MOV PBDC,A\n"
                             "    MOV A,#0xFD\n"
                             "    MOV PORTB,A\n"
                             "    MOV A,#0x80\n"
                             "    MOV KEYCON,A\n"
                             "    MOV A,#TIMERLOAD\n"
                             "    MOV TRL1,A\n"
                             "    MOV A,#(TIMERMODE & 3)\n"
                             "    MOV T1CON,A\n"
                             "    MOV A,#TIMERMODE\n"
                             "    MOV T1CON,A\n"
                             "    MOV A,#SYSMODE\n"
                             "    MOV SYSCON,A\n"
                             "loop: SLEEP\n"
                             "    INC FSR0\n"
                             "up: JBC PORTA,1,up\n"
                             "    JMP loop\n";

// Waits busily for scan line 1 to go low (strobe line 1 low), counts in
// FSR0, then idles with no wake-up at all (PAWAKE 0, timer 1 off) while the
// key stays held.
const char* const kHeldIdler = "    LJMP main\n"
                               ".org 0x20\n"
                               "main: MOV A,#0xFF\n"
                               "    MOV PAPU,A\n"
                               "    CLR PAWAKE\n"
                               "    CLR PBDC\n"
                               "    MOV A,#0xFD\n"
                               "    MOV PORTB,A\n"
                               "    MOV A,#0x80\n"
                               "    MOV KEYCON,A\n"
                               "down: JBS PORTA,1,down\n"
                               "    INC FSR0\n"
                               "    BSET SYSCON,MS1\n"
                               "    SLEEP\n"
                               "    INC FSR0\n"
                               "stay: JMP stay\n";

class Rest : public ContainerTest
{
protected:
    void LoadSleeper(int sysmode, int timermode, int timerload)
    {
        const std::string source = "SYSMODE = " + std::to_string(sysmode) +
                                   "\nTIMERMODE = " + std::to_string(timermode) +
                                   "\nTIMERLOAD = " + std::to_string(timerload) + "\n" + kSleeper;
        Load(source.c_str());
    }
    int32_t Wakes() const { return Reg(Reg::FSR0); }
    // Waits for the worker's rest number n (counted since the start).
    bool RestNumber(int64_t n)
    {
        return WaitFor([&] { return ice->Rests() >= n && ice->IsResting(); });
    }
    void StopAndJoin()
    {
        ice->Stop();
        ASSERT_TRUE(ice->WaitForLoopEnd());
    }
};

TEST_F(Rest, TheWorkerRestsAsleepAndAKeyOrStopEndsIt)
{
    LoadSleeper(0x10, 0, 0); // MS1 0: asleep, port A wakes
    ice->Run();
    ASSERT_TRUE(RestNumber(1));
    EXPECT_EQ(ice->GetCpuState(), CCpu::Sleeping);
    const int64_t passes = ice->LoopPasses();
    const int64_t rests = ice->Rests();
    // ON (the wake event) ends the rest; the loop finds the CPU still
    // asleep and rests again, one pass later.
    ice->SetICEEvent();
    ASSERT_TRUE(RestNumber(rests + 1));
    EXPECT_EQ(ice->LoopPasses(), passes + 1);
    EXPECT_EQ(Wakes(), 0);

    // A key wakes the CPU at once: the sleeping pass needs no host time.
    ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(WaitFor([&] { return Wakes() == 1; }));
    ice->KeyUp(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(WaitFor([&] { return ice->GetCpuState() == CCpu::Sleeping; }));
    ASSERT_TRUE(WaitFor([&] { return ice->IsResting(); }));
    // Stop ends a rest that has no deadline.
    StopAndJoin();
    EXPECT_EQ(Wakes(), 1);
}

// A held key whose lines stay as they are driven does not keep the loop
// from resting; its release, another key or Stop ends the rest.
TEST_F(Rest, TheWorkerRestsWithAKeyHeldAndAKeyPostingEndsTheRest)
{
    Load(kHeldIdler);
    ice->Run();
    ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(WaitFor([&] { return Wakes() == 1 && ice->IsResting(); }));
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle);
    EXPECT_EQ(ice->Cpu().KeyStatus().PressedKeyCount(), 1);
    const int64_t passes = ice->LoopPasses();
    const int64_t rests = ice->Rests();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ice->LoopPasses(), passes) << "no pass runs while the key rests";
    // A posting ends the rest (here the same key a second time: the list
    // changed, the loop drives the lines again, finds them as they were and
    // rests again).
    ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(RestNumber(rests + 1));
    EXPECT_GT(ice->LoopPasses(), passes);
    // The releases are taken, and the loop rests with no key.
    ice->KeyUp(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(WaitFor([&] { return ice->Cpu().KeyStatus().PressedKeyCount() == 1; }));
    ice->KeyUp(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_TRUE(
        WaitFor([&] { return ice->Cpu().KeyStatus().PressedKeyCount() == 0 && ice->IsResting(); }));
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle);
    EXPECT_EQ(Wakes(), 1);
    StopAndJoin();
}

TEST_F(Rest, InTheIdleStateAKeyWakesAtTheNextTick)
{
    LoadSleeper(0x12, 0, 0); // MS1 1: idle, timer 1 off
    ice->Run();
    ASSERT_TRUE(RestNumber(1));
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle);
    ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1);
    // The key is driven at once, but the idle CPU looks at its lines only
    // at a peripheral tick.
    ASSERT_TRUE(WaitFor([&] {
        if (Wakes() == 1)
            return true;
        HostClock::AdvanceVirtual(kTickNs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }));
    ice->KeyUp(Reg::PORTA, 1, Reg::PORTB, 1);
    StopAndJoin();
}

// The host's scheme (paced readings) on the virtual clock: the worker rests
// until a margin before the waking tick, does the ticks that fell due on
// waking, and meets the waking tick itself once.
TEST_F(Rest, TheIdleRestCountsTheTicksThatFellDueAndWakesOnce)
{
    LoadSleeper(0x12, 0x89, 7); // T1WKEN, T1EN, prescaler 16, reload 7: load 128
    ice->Cpu().PaceClockReadings(true);
    ice->Run();
    ASSERT_TRUE(RestNumber(1));
    ASSERT_EQ(ice->GetCpuState(), CCpu::Idle);
    CCpu& cpu = ice->Cpu();
    const int32_t load = cpu.Timer1().LoadValue();
    ASSERT_EQ(load, 128);
    EXPECT_EQ(cpu.Timer1().GetCount(), load); // the clock has not moved
    const int64_t reference = cpu.GetTickReference();

    // 100.5 ticks: the deadline is not reached, the rest goes on; the wake
    // event ends it, and 100 ticks are done.
    HostClock::AdvanceVirtual(100 * kTickNs + kTickNs / 2);
    EXPECT_TRUE(ice->IsResting());
    EXPECT_EQ(ice->Rests(), 1);
    ice->SetICEEvent();
    ASSERT_TRUE(RestNumber(2));
    EXPECT_EQ(cpu.Timer1().GetCount(), load - 100);
    EXPECT_EQ(cpu.GetTickReference(), reference + 100 * kTickNs);
    EXPECT_EQ(Wakes(), 0);

    // Beyond the waking tick: the rest ends, the remaining ticks are done
    // and the waking one wakes the CPU exactly once; it sleeps again with
    // a fresh count.
    HostClock::AdvanceVirtual(40 * kTickNs);
    ASSERT_TRUE(WaitFor([&] { return ice->Rests() >= 3 && ice->IsResting() && Wakes() == 1; }));
    EXPECT_EQ(Wakes(), 1);
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle);
    EXPECT_EQ(cpu.Timer1().GetCount(), load);
    EXPECT_EQ(Reg(Reg::INTFLAG) & 2, 2);
    StopAndJoin();
}

TEST_F(Rest, NoRestWhenItIsTurnedOff)
{
    LoadSleeper(0x10, 0, 0);
    ice->AllowRest(false);
    ice->Run();
    ASSERT_TRUE(WaitFor([&] { return ice->GetCpuState() == CCpu::Sleeping; }));
    const int64_t passes = ice->LoopPasses();
    ASSERT_TRUE(WaitFor([&] { return ice->LoopPasses() > passes + 100000; }));
    EXPECT_EQ(ice->Rests(), 0);
    // Turned on again, the loop rests.
    ice->AllowRest(true);
    ASSERT_TRUE(RestNumber(1));
    StopAndJoin();
}

// A caller-driven machine on the calculator firmware: its entry screen's
// rest is done at once, up to the pass before the blink's timer-1 wake-up.
TEST_F(Rest, TheFirmwaresIdleTimeIsSkippedUpToTheBlink)
{
    CEmuCpu emu(QString::fromLatin1(CEmuCpu::kBuiltInImagePath), true);
    CIce& machine = *emu.Machine();
    constexpr int64_t kPassNs = 250;
    int64_t passes = 0;
    for (; passes < 4000000 && machine.GetCpuState() != CCpu::Idle; ++passes) {
        HostClock::AdvanceVirtual(kPassNs);
        ASSERT_EQ(machine.Pass(), 1);
    }
    ASSERT_EQ(machine.GetCpuState(), CCpu::Idle);
    HostClock::AdvanceVirtual(kPassNs);
    machine.Pass(); // the bus settles, the reports are taken
    const int64_t count = machine.Cpu().Timer1().GetCount();
    ASSERT_GT(count, 100);
    // The next ticks count timer 1 down; the one after it reaches 0 wakes.
    const int64_t skipped = machine.SkipRestingPasses(INT64_MAX / 4, kPassNs);
    EXPECT_GT(skipped, count * 119);
    EXPECT_LE(skipped, (count + 1) * 120);
    EXPECT_EQ(machine.Cpu().Timer1().GetCount(), 0);
    EXPECT_EQ(machine.GetCpuState(), CCpu::Idle);
    EXPECT_EQ(machine.SkipRestingPasses(1000, kPassNs), 0);
    HostClock::AdvanceVirtual(kPassNs);
    machine.Pass();
    EXPECT_NE(machine.GetCpuState(), CCpu::Idle);
}

} // namespace
