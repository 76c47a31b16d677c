// The machine loop on the worker thread: start, stop and start again,
// halting, interrupts, sleep and every way out of it.
#include "MachineTestSupport.h"

#include <KeyTable.h>
#include <QWorkerThread.h>

namespace {

using namespace machinetest;

// Counts in FSR0 for ever.
const char* const kCounter = "    LJMP main\n"
                             ".org 0x20\n"
                             "main:\n"
                             "loop: INC FSR0\n"
                             "    JMP loop\n";

class RunLoop : public ContainerTest
{
protected:
    int32_t Fsr0() const { return Reg(Reg::FSR0); }
    // Waits until FSR0 moves on from what it is now.
    bool CounterMoves()
    {
        const int32_t start = Fsr0();
        return WaitFor([&] { return Fsr0() != start; });
    }
    // Stops the loop and joins the worker thread.
    void StopAndJoin()
    {
        ice->Stop();
        ASSERT_TRUE(ice->WaitForLoopEnd());
        ASSERT_TRUE(ice->IsLoopFinished());
    }
    // Passes on this thread until the run state is reached.
    bool PassUntilState(int32_t state, int64_t limit = 100000)
    {
        for (int64_t i = 0; i < limit; ++i) {
            if (ice->GetCpuState() == state)
                return true;
            if (ice->RunPasses(1) != 1)
                return false;
        }
        return ice->GetCpuState() == state;
    }
};

TEST_F(RunLoop, StopThenRunStartsTheSameThreadAgain)
{
    Load(kCounter);
    QWorkerThread* thread = CIce::WorkerThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ice->Run(), 1);
    EXPECT_FALSE(ice->IsLoopFinished());
    EXPECT_TRUE(ice->WakeEventExists());
    EXPECT_TRUE(CounterMoves());

    StopAndJoin();
    EXPECT_EQ(ice->IsRunning(), 0);
    EXPECT_EQ(ice->IsInitialized(), 0);
    EXPECT_FALSE(ice->WakeEventExists());
    ice->SetICEEvent(); // no event: nothing happens
    EXPECT_FALSE(ice->WakeEventExists());
    EXPECT_FALSE(thread->isRunning());
    const int32_t stopped = Fsr0();
    EXPECT_EQ(Fsr0(), stopped);

    EXPECT_EQ(ice->Run(), 1);
    EXPECT_EQ(CIce::WorkerThread(), thread);
    EXPECT_TRUE(thread->isRunning());
    EXPECT_TRUE(CounterMoves());
    StopAndJoin();
}

TEST_F(RunLoop, RunOnARunningMachineStartsNoSecondLoop)
{
    Load(kCounter);
    ice->Run();
    ASSERT_TRUE(CounterMoves());
    EXPECT_EQ(ice->Run(), 1);
    EXPECT_EQ(ice->IsRunning(), 1);
    EXPECT_TRUE(CIce::WorkerThread()->isRunning());
    EXPECT_EQ(ice->RunPasses(10), -1); // the worker has the machine
    EXPECT_TRUE(CounterMoves());
    StopAndJoin();
}

TEST_F(RunLoop, UnknownInstructionHaltsTheLoop)
{
    Load("    LJMP main\n"
         ".org 0x20\n"
         "main: INC FSR0\n"
         "    NOP\n"
         "bad: .dw 0x0003\n");
    ASSERT_EQ(krt2480::Classify(0x0003), krt2480::Op::Unknown);
    ice->Run();
    ASSERT_TRUE(WaitFor([&] { return ice->IsLoopFinished(); }));
    EXPECT_EQ(ice->IsRunning(), 1); // halted, not stopped
    EXPECT_EQ(PC(), Label("bad"));
    EXPECT_EQ(Fsr0(), 1);
    // Run alone does not restart a halted machine.
    EXPECT_EQ(ice->Run(), 1);
    EXPECT_TRUE(ice->IsLoopFinished());
    ice->Stop();
    EXPECT_TRUE(ice->WaitForLoopEnd());
    EXPECT_EQ(PC(), Label("bad"));
}

TEST_F(RunLoop, StopEndsTheLoopWithinAPassAndRunPassesContinues)
{
    Load(kCounter);
    EXPECT_EQ(ice->RunPasses(4), 4); // LJMP, then INC, JMP, INC
    EXPECT_EQ(Fsr0(), 2);
    EXPECT_EQ(ice->IsRunning(), 0);
    ice->Run();
    ASSERT_TRUE(CounterMoves());
    StopAndJoin();
    const int32_t after = Fsr0();
    EXPECT_EQ(ice->RunPasses(2), 2); // INC and JMP, in some order
    EXPECT_EQ(Fsr0(), (after + 1) & 0xFF);
}

// A timer-0 interrupt every second peripheral tick; the handler at vector 8
// counts in TABPTRH and returns with RETI.
TEST_F(RunLoop, TimerInterruptEntersVector8AndRetiReturns)
{
    Load("    LJMP main\n"
         ".org 8\n"
         "vector: LJMP handler\n"
         ".org 0x20\n"
         "main: MOV A,#0x18\n" // T0EN, TMR0IE; reload 0: overflow every 2 counts
         "    MOV T0CON,A\n"
         "    BSET SYSCON,GLINTD\n"
         "loop: INC FSR0\n"
         "    JMP loop\n"
         "handler: INC TABPTRH\n"
         "    RETI\n");
    ice->Run();
    ASSERT_TRUE(CounterMoves());
    EXPECT_EQ(Reg(Reg::TABPTRH), 0);
    // Host time drives the timer: one peripheral tick per 30 microseconds.
    ASSERT_TRUE(WaitFor([&] {
        if (Reg(Reg::TABPTRH) != 0)
            return true;
        HostClock::AdvanceVirtual(kTickNs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }));
    EXPECT_EQ(Reg(Reg::INTFLAG) & 1, 1);
    // Back in the main loop with interrupts enabled again.
    const int32_t loop = Label("loop");
    ASSERT_TRUE(
        WaitFor([&] { return Regs().GetGLINTD() == 1 && (PC() == loop || PC() == loop + 1); }));
    ASSERT_TRUE(CounterMoves());
    StopAndJoin();
    EXPECT_EQ(Reg(Reg::STKPTR), 0);
    EXPECT_GE(Reg(Reg::TABPTRH), 1);
}

// SLEEP with MS1 0 after setting up a port-A wake-up on scan line 1; the
// program then reports in FSR0.
const char* const kSleepProgram = "    LJMP main\n"
                                  ".org 0x20\n"
                                  "main: MOV A,#0xFF\n"
                                  "    MOV PAPU,A\n"
                                  "    MOV A,#0x02\n"
                                  "    MOV PAWAKE,A\n" // line 1 wakes
                                  "    MOV A,#0x00\n"
                                  "    MOV PBDC,A\n"
                                  "    MOV A,#0xFD\n"
                                  "    MOV PORTB,A\n" // strobe line 1 low
                                  "    MOV A,KEYMODE\n"
                                  "    MOV KEYCON,A\n"
                                  "    MOV A,CLOCKMODE\n"
                                  "    MOV SYSCON,A\n"
                                  "    MOV A,TIMERMODE\n"
                                  "    MOV T1CON,A\n"
                                  "    MOV A,#0x11\n"
                                  "    MOV FSR0,A\n"
                                  "    SLEEP\n"
                                  "woke: MOV A,#0x22\n"
                                  "    MOV FSR0,A\n"
                                  "loop: JMP loop\n";

class Sleep : public RunLoop
{
protected:
    // The program with its key mode, clock mode and timer-1 mode in common
    // RAM 0x40..0x42 (set before it runs).
    void LoadSleep(int keycon, int syscon, int t1con)
    {
        const std::string source =
            std::string("KEYMODE = 0x40\nCLOCKMODE = 0x41\nTIMERMODE = 0x42\n") + kSleepProgram;
        Load(source.c_str());
        const uint8_t modes[64] = {uint8_t(keycon), uint8_t(syscon), uint8_t(t1con)};
        int32_t n = 0;
        ice->RestoreCommonRam(modes, &n);
    }
    // "5": scan PORTA bit 1, strobe PORTB bit 1.
    void HoldKey5()
    {
        const KeyTableEntry& key = keys::Entry(keys::kDigit5);
        ice->KeyDown(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
    }
    bool Asleep() const { return ice->GetCpuState() == CCpu::Sleeping; }
};

TEST_F(Sleep, PortAWakeUpEndsSleepWithinOnePass)
{
    LoadSleep(0x80, 0x10, 0x00); // KE, MS1 0
    ASSERT_TRUE(PassUntilState(CCpu::Sleeping));
    EXPECT_EQ(Fsr0(), 0x11);
    EXPECT_EQ(ice->RunPasses(1000), 1000); // wake-up tests only
    EXPECT_TRUE(Asleep());
    EXPECT_EQ(PC(), Label("woke"));
    HoldKey5();
    EXPECT_EQ(ice->RunPasses(1), 1); // the key drives line 1 low, the test sees it
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunSub);
    EXPECT_EQ(ice->RunPasses(2), 2);
    EXPECT_EQ(Fsr0(), 0x22);
}

TEST_F(Sleep, PortAWakeUpOnTheWorkerThread)
{
    LoadSleep(0x80, 0x10, 0x00);
    ice->Run();
    ASSERT_TRUE(WaitFor([&] { return Asleep(); }));
    int32_t page[192];
    ice->Cpu().LCDRam().Write(1, 0, 0xFF);
    ice->GetLCDPage(1, page);
    EXPECT_EQ(page[0], 0); // the display is blank while asleep with MS1 0
    HoldKey5();
    ASSERT_TRUE(WaitFor([&] { return Fsr0() == 0x22; }));
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunSub);
    StopAndJoin();
}

TEST_F(Sleep, WithScanSetOnlyOnEndsSleep)
{
    LoadSleep(0xC0, 0x10, 0x00); // SCAN, MS1 0
    ASSERT_TRUE(PassUntilState(CCpu::Sleeping));
    HoldKey5();
    EXPECT_EQ(ice->RunPasses(1000), 1000);
    EXPECT_EQ((Reg(Reg::PORTA) >> 1) & 1, 0); // the line is low, yet nothing wakes
    EXPECT_TRUE(Asleep());
    HostClock::AdvanceVirtual(100 * kTickNs);
    EXPECT_EQ(ice->RunPasses(1000), 1000);
    EXPECT_TRUE(Asleep());
}

TEST_F(Sleep, IdleWakesOnAPortLineAtThePeripheralTick)
{
    LoadSleep(0xC0, 0x12, 0x00); // SCAN, MS1 1
    ASSERT_TRUE(PassUntilState(CCpu::Idle));
    HoldKey5();
    EXPECT_EQ(ice->RunPasses(1000), 1000);
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle); // no host time has passed
    HostClock::AdvanceVirtual(kTickNs);
    EXPECT_EQ(ice->RunPasses(1), 1);
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunSub);
    EXPECT_EQ(ice->RunPasses(2), 2);
    EXPECT_EQ(Fsr0(), 0x22);
}

TEST_F(Sleep, IdleWakesAtTheFirstTimer1Overflow)
{
    LoadSleep(0x80, 0x12, 0x88); // MS1 1; T1EN, T1WKEN, reload 0, prescaler 4
    ASSERT_TRUE(PassUntilState(CCpu::Idle));
    EXPECT_EQ(Reg(Reg::INTFLAG) & 2, 0);
    int ticks = 0;
    while (ice->GetCpuState() == CCpu::Idle && ticks < 100) {
        HostClock::AdvanceVirtual(kTickNs);
        ice->RunPasses(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 5); // load value 4: the 5th counting step overflows
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunSub);
    EXPECT_EQ(Reg(Reg::INTFLAG) & 2, 2);
    EXPECT_EQ(ice->Cpu().Timer1().GetOverflow(), 0); // taken: TMR1IE is 0
    EXPECT_EQ(ice->RunPasses(2), 2);
    EXPECT_EQ(Fsr0(), 0x22);
}

TEST_F(Sleep, Timer1WakeUpOnTheWorkerThreadAndStopWhileIdle)
{
    LoadSleep(0x80, 0x12, 0x88);
    ice->Run();
    ASSERT_TRUE(WaitFor([&] { return ice->GetCpuState() == CCpu::Idle; }));
    ASSERT_TRUE(WaitFor([&] {
        if (Fsr0() == 0x22)
            return true;
        HostClock::AdvanceVirtual(kTickNs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }));
    StopAndJoin();

    // A machine that sleeps stops as promptly as a running one.
    LoadSleep(0x80, 0x10, 0x00);
    ice->Run();
    ASSERT_TRUE(WaitFor([&] { return Asleep(); }));
    StopAndJoin();
}

} // namespace
