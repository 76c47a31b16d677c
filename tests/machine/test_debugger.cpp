// The debugging core on the machine: each kind of stop on a caller-driven
// machine (breakpoints in the steady passes and pass by pass, watches,
// stepping, run to, an unknown word), the same machine with and without a
// breakpoint that is never met, and the worker thread's loop stopped by a
// breakpoint, looked at and continued.
#include "MachineTestSupport.h"

#include <Krt2480Isa.h>
#include <debug/CDebugger.h>

namespace {

using machinetest::ContainerTest;

// A call nested in a call, a loop around them, an indirect write into bank
// 2 and a read of common RAM 0x45.
constexpr char kProgram[] = R"(
        .reserve 12, 8
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#2
        MOV BSR1,A
        MOV A,#0x90
        MOV FSR1,A
loop:   INC FSR0
        CALL outer
after:  MOV A,0x45
        MOV INDF1,A
        JMP loop
outer:  INC 0x44
        CALL inner
back:   RET
inner:  INC 0x45
        RET
)";

class Debugger : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        Load(kProgram);
        ice->SetCallerDriven(true);
        ice->Run();
        ice->SetDebugger(&debugger);
    }
    void TearDown() override
    {
        ice->SetDebugger(nullptr);
        ContainerTest::TearDown();
    }
    // Runs up to `limit` passes, the virtual clock moving with them, and
    // returns the passes run.
    int64_t RunUntilStop(int64_t limit = 100000)
    {
        int64_t done = 0;
        do {
            HostClock::AdvanceVirtual(250);
            const int64_t n = ice->RunPasses(1);
            if (n < 0)
                break;
            done += n;
        } while (done < limit && !ice->IsDebugStopped());
        return done;
    }
    CDebugger::StopReason Reason() const { return debugger.LastStop().reason; }

    CDebugger debugger;
};

TEST_F(Debugger, ABreakpointStopsBeforeItsInstructionAndContinuesPastIt)
{
    debugger.AddBreakpoint(Label("inner"));
    RunUntilStop();
    ASSERT_TRUE(ice->IsDebugStopped());
    EXPECT_EQ(Reason(), CDebugger::StopReason::Breakpoint);
    EXPECT_EQ(PC(), Label("inner"));
    EXPECT_EQ(ice->Cpu().GetSFRegister(0x45), 0); // inner's INC has not run
    EXPECT_EQ(ice->Cpu().GetSFRegister(0x44), 1);
    // Continuing runs the instruction there and stops at the next round.
    RunUntilStop();
    ASSERT_TRUE(ice->IsDebugStopped());
    EXPECT_EQ(PC(), Label("inner"));
    EXPECT_EQ(ice->Cpu().GetSFRegister(0x45), 1);
    EXPECT_EQ(ice->Cpu().GetSFRegister(0x44), 2);
}

// In one batch of passes too (RunPasses with many): the steady passes find
// the breakpoint themselves.
TEST_F(Debugger, ABreakpointStopsABatchOfSteadyPasses)
{
    debugger.AddBreakpoint(Label("after"));
    for (int k = 0; k < 5; ++k) {
        HostClock::AdvanceVirtual(250);
        ice->RunPasses(1); // the clock settles pass by pass
    }
    const int64_t done = ice->RunPasses(1000000);
    EXPECT_LT(done, 100);
    ASSERT_TRUE(ice->IsDebugStopped());
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(ice->Cpu().GetSFRegister(0x45), 1);
}

TEST_F(Debugger, SteppingStopsWhereEachKindOfStepEnds)
{
    debugger.AddBreakpoint(Label("loop"));
    RunUntilStop();
    ASSERT_EQ(PC(), Label("loop"));
    debugger.RemoveBreakpoint(Label("loop"));

    const struct
    {
        const char* name;
        std::function<void()> step;
        const char* stopAt;
        CDebugger::StopReason reason;
    } steps[] = {
        {"step", [&] { debugger.StepInstruction(); }, "loop+1", CDebugger::StopReason::Step},
        {"step into the call", [&] { debugger.StepInstruction(); }, "outer",
         CDebugger::StopReason::Step},
        {"step", [&] { debugger.StepInstruction(); }, "outer+1", CDebugger::StopReason::Step},
        {"step over the inner call", [&] { debugger.StepOver(*ice); }, "back",
         CDebugger::StopReason::StepOver},
        {"step out of outer", [&] { debugger.StepOut(*ice); }, "after",
         CDebugger::StopReason::StepOut},
        {"run to inner", [&] { debugger.RunTo(Label("inner")); }, "inner",
         CDebugger::StopReason::RunTo},
        {"step out of inner", [&] { debugger.StepOut(*ice); }, "back",
         CDebugger::StopReason::StepOut},
        {"step over a plain instruction", [&] { debugger.StepOver(*ice); }, "after",
         CDebugger::StopReason::Step},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        RunUntilStop(1000);
        ASSERT_TRUE(ice->IsDebugStopped());
        const QString at = QString::fromLatin1(s.stopAt);
        const int32_t expected = at.endsWith(QLatin1String("+1"))
                                     ? Label(at.chopped(2).toLatin1().constData()) + 1
                                     : Label(s.stopAt);
        EXPECT_EQ(PC(), expected);
        EXPECT_EQ(Reason(), s.reason);
    }
    EXPECT_FALSE(debugger.IsActive()); // nothing left set
}

TEST_F(Debugger, WatchesStopAfterTheirPass)
{
    const struct
    {
        const char* cell;
        int32_t kinds;
        const char* instruction; // that touched it
        bool read;
    } cases[] = {
        {"0x44", CDebugger::kWatchWrite, "outer", false},
        {"2:0x90", CDebugger::kWatchWrite, "after+1", false}, // through INDF1
        {"0x45", CDebugger::kWatchRead, "inner", true},       // INC 0x45 reads it first
        {"0x01", CDebugger::kWatchWrite, "loop", false},      // FSR0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        debugger.ClearAll();
        CDebugger::Cell cell;
        ASSERT_TRUE(CDebugger::ParseCell(QString::fromLatin1(c.cell), &cell));
        debugger.AddWatchpoint(cell, c.kinds, *ice);
        RunUntilStop(1000);
        ASSERT_TRUE(ice->IsDebugStopped());
        const CDebugger::Stop& stop = debugger.LastStop();
        EXPECT_EQ(stop.reason, CDebugger::StopReason::Watchpoint);
        EXPECT_EQ(stop.read, c.read);
        EXPECT_TRUE(stop.cell == cell);
        const QString at = QString::fromLatin1(c.instruction);
        EXPECT_EQ(stop.instructionPc, at.endsWith(QLatin1String("+1"))
                                          ? Label(at.chopped(2).toLatin1().constData()) + 1
                                          : Label(c.instruction));
        EXPECT_EQ(stop.newValue, CDebugger::ReadCell(*ice, cell));
        if (!c.read) {
            EXPECT_NE(stop.oldValue, stop.newValue);
        }
    }
}

TEST_F(Debugger, AnUnknownWordStopsWhenAsked)
{
    // Program memory is 0 beyond the program: NOP; a jump to the end of the
    // image's words meets the unknown word placed there.
    uint16_t unknown = 0;
    while (krt2480::Classify(unknown) != krt2480::Op::Unknown)
        ++unknown;
    std::vector<uint16_t> words = machinetest::Assemble("NOP\nNOP\n");
    words.push_back(unknown);
    ice->Stop();
    ice->Initialize();
    ice->DownLoadCode(words.data(), int32_t(words.size()));
    ice->Reset();
    ice->Run();
    debugger.SetStopOnUnknown(true);
    RunUntilStop(100);
    EXPECT_TRUE(ice->IsDebugStopped());
    EXPECT_EQ(Reason(), CDebugger::StopReason::UnknownInstruction);
    EXPECT_EQ(PC(), 2);
}

// A breakpoint that is never met leaves every pass as it was.
TEST_F(Debugger, ABreakpointNeverMetChangesNothing)
{
    auto plain = std::make_unique<CIce>();
    plain->SetBody(BodyName("KRT2480"), 64, 4, 192);
    plain->Initialize();
    std::vector<uint16_t> words = machinetest::Assemble(kProgram);
    plain->DownLoadCode(words.data(), int32_t(words.size()));
    plain->Reset();
    plain->SetCallerDriven(true);
    plain->Run();
    debugger.AddBreakpoint(0x1FFFF);
    for (int chunk = 0; chunk < 50; ++chunk) {
        HostClock::AdvanceVirtual(250);
        ASSERT_EQ(ice->RunPasses(977), 977);
        ASSERT_EQ(plain->RunPasses(977), 977);
        ASSERT_EQ(ice->Cpu().Registers().GetPC(), plain->Cpu().Registers().GetPC());
        ASSERT_EQ(ice->Cpu().GetTotalCycles(), plain->Cpu().GetTotalCycles());
        for (int32_t a = 0x40; a < 0x80; ++a)
            ASSERT_EQ(ice->Cpu().GetSFRegister(a), plain->Cpu().GetSFRegister(a));
    }
    EXPECT_FALSE(ice->IsDebugStopped());
}

// The worker thread's loop: a breakpoint ends it with the machine stopped
// there; the GUI thread looks, sets a step and lets it go on.
TEST_F(Debugger, TheWorkerLoopStopsAtABreakpointAndContinues)
{
    auto threaded = std::make_unique<CIce>();
    threaded->SetBody(BodyName("KRT2480"), 64, 4, 192);
    threaded->Initialize();
    std::vector<uint16_t> words = machinetest::Assemble(kProgram);
    threaded->DownLoadCode(words.data(), int32_t(words.size()));
    threaded->Reset();
    CDebugger own;
    own.AddBreakpoint(Label("inner"));
    threaded->SetDebugger(&own);
    threaded->Run();
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(machinetest::WaitFor([&] { return CIce::IsLoopFinished(); }));
        threaded->WaitForLoopEnd();
        ASSERT_TRUE(threaded->IsDebugStopped());
        EXPECT_EQ(threaded->Cpu().Registers().GetPC(), Label("inner"));
        EXPECT_EQ(threaded->Cpu().GetSFRegister(0x45), round - 1);
        threaded->ResumeLoop();
    }
    // With nothing set the loop is the plain one, which only a pause holds.
    ASSERT_TRUE(machinetest::WaitFor([&] { return CIce::IsLoopFinished(); }));
    threaded->WaitForLoopEnd();
    own.ClearAll();
    threaded->ResumeLoop();
    EXPECT_TRUE(threaded->PauseLoop());
    EXPECT_FALSE(threaded->IsDebugStopped());
    threaded->Stop();
    threaded->WaitForLoopEnd();
    threaded->SetDebugger(nullptr);
}

} // namespace
