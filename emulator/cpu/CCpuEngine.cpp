// The machine-cycle engine: the drive steps off the steady path, the
// executor's path of machine cycles, the clock readings and the peripheral
// tick; the decoder, the executor table and the runner table.
#include "CCpu.h"

#include "CCpuDataSpace.h"
#include "CCpuDecode.h"
#include "CCpuExecutors.h"
#include "CCpuInterrupts.h"
#include "CCpuRunners.h"
#include "HostClock.h"

#include <Krt2480Isa.h>

#include <algorithm>
#include <array>

using krt2480::Op;

// Built on first use, once per process.
const CCpu::DecodeTable& CCpu::Decoder()
{
    static const DecodeTable table;
    return table;
}

int32_t CCpu::OperandClassOf(uint16_t w)
{
    const int32_t r = krt2480::FieldR(w);
    if (r >= 0x80)
        return kBankedOperand;
    if (r >= 0x40)
        return kCommonOperand;
    switch (r) {
    case Reg::INDF0: return kIndf0Operand;
    case Reg::INDF1: return kIndf1Operand;
    case Reg::INDF2: return kIndf2Operand;
    default: return kOtherRegister;
    }
}

// ---------------------------------------------------------------------------
// The machine-cycle engine
// ---------------------------------------------------------------------------

// Every drive step that Drive() does not finish inline: the clock reading
// when it is due, and any step outside the steady state or with something
// to attend to first.
int32_t CCpu::DriveWithClockCheck()
{
    // Outside the steady state (idle, asleep, the clock settling): the
    // step countdown, the clock step and the run state.
    if (registers.Attention() & CpuReason::kClockNotSteady) {
        if (PeripheralTickDue())
            TickPeripherals();
        return DriveByRunState();
    }
    // Unpaced (the virtual clock): a clock that has not moved since the
    // last reading, which found no tick due (or took it), has none due now.
    const uint32_t unpacedSteady = DriveAttention() & ~uint32_t(CpuReason::kSecondCycle);
    if (unpacedSteady == CpuReason::kClockEveryStep &&
        HostClock::VirtualClockStillAt(lastCounterReading))
        return DriveAttention() == CpuReason::kClockEveryStep ? RunSteadyInstruction()
                                                              : FinishSecondCycle();
    // In the steady state with paced readings the clock is due by the
    // cycle budget; otherwise by the step countdown (always, unpaced).
    const bool clockSteady = (registers.Attention() & CpuReason::kClockNotSteady) == 0;
    if (clockSteady && hostPaced ? PacedClockCheckDue() && ReadTickClock() : PeripheralTickDue())
        TickPeripherals();
    const uint32_t attention = registers.Attention();
    if (attention & CpuReason::kClockNotSteady)
        return DriveByRunState();
    if (attention & CpuReason::kSecondCycle)
        return FinishSecondCycle();
    if (attention & CpuReason::kRepeating)
        return RunMachineCycle();
    CheckInterruptsIfGateOpen();
    return RunSteadyInstruction();
}

int32_t CCpu::DriveByRunState()
{
    systemClock.Step();
    registers.SetAttention(CpuReason::kClockSettling, !systemClock.IsSettled());
    switch (GetRunState()) {
    case RunMain: return systemClock.GetMainTick() ? RunMachineCycleApart() : NothingCompleted;
    case RunSub: return systemClock.GetSubTick() ? RunMachineCycleApart() : NothingCompleted;
    case Sleeping:
    case Idle: return Completed;
    default: return NothingCompleted;
    }
}

// Kept out of DriveByRunState, whose idle and sleeping steps then stay
// small.
KRT_NOINLINE int32_t CCpu::RunMachineCycleApart()
{
    return RunMachineCycle();
}

int64_t CCpu::RunSteadyInstructions(int64_t count, int32_t& stop, bool keysHeld)
{
    return RunSteady<false>(count, stop, nullptr, keysHeld);
}

int64_t CCpu::RunSteadyInstructionsToBreakpoint(int64_t count, int32_t& stop,
                                                const uint64_t* breakpoints, bool keysHeld)
{
    return RunSteady<true>(count, stop, breakpoints, keysHeld);
}

template <bool kBreakpoints>
int64_t CCpu::RunSteady(int64_t count, int32_t& stop, const uint64_t* breakpoints, bool keysHeld)
{
    constexpr uint32_t kRunLoopWork = WatchedInput::ClockSelect | WatchedInput::DisplayBus;
    const uint32_t keyLines = keysHeld ? WatchedInput::KeyLines : 0;
    if (!IsSteady()) {
        stop = kLeftSteadyState;
        return 0;
    }
    for (int64_t done = 0; done < count;) {
        // IsSteady() holds here but for the paced clock budget.
        if (PacedClockCheckDue()) {
            stop = kLeftSteadyState;
            return done;
        }
        if constexpr (kBreakpoints) {
            const uint32_t pc = uint32_t(registers.GetPC());
            if ((breakpoints[pc / 64] >> (pc % 64)) & 1) {
                stop = kBreakpointMet;
                return done;
            }
        }
        int32_t result = RunSteadyInstruction();
        while (result == NothingCompleted)
            result = Drive();
        if (result == UnknownInstruction) {
            stop = kUnknownMet;
            return done;
        }
        ++done;
        // One look at the attention word after the instruction: work for
        // the run loop's clock select or bus cycle comes first; any other
        // reason (the held keys' group only while keys are held) ends the
        // steady state.
        const uint32_t attention = registers.Attention();
        if (!NothingPendingIn(attention) || (attention & keyLines) != 0) {
            stop = (attention & kRunLoopWork) ? kRunLoopWorkDue : kLeftSteadyState;
            return done;
        }
    }
    stop = kRanAll;
    return count;
}

int32_t CCpu::StartInstructionCycle()
{
    return RunMachineCycle();
}

int32_t CCpu::ExecuteInstruction()
{
    return Execute();
}

void CCpu::DoStrobeOutput()
{
    StrobeOutput();
}

bool CCpu::ReadTickClock()
{
    const int64_t now = HostClock::Counter();
    const int64_t previous = lastCounterReading;
    if (hostPaced)
        AdaptClockCheckInterval(now - previous);
    clockCheckCountdown = clockCheckInterval;
    clockCheckCycle = int32_t(uint32_t(totalCycles) + uint32_t(clockCheckInterval));
    lastCounterReading = now;
    if (tickReference == 0 || now == 0)
        return false;
    if (now - tickReference < tickThreshold)
        return false;
    // Read at every step, the tick would have been seen at the first step
    // at or after it fell due. Paced readings see it later, so the new
    // period starts when the tick fell due, as long as the last reading is
    // less than a period ago: then the tick fell due after that reading,
    // and the next one is not yet due now.
    const int64_t due = tickReference + tickThreshold;
    if (hostPaced && now - previous < tickThreshold && due > previous)
        tickReference = due;
    else
        tickReference = now;
    return true;
}

// The next interval in drive steps: as many as took clockCheckSpacing at the
// speed of the last interval, at most twice as many as before, so that a
// speed-up cannot overshoot, while a slow-down shortens it at once.
void CCpu::AdaptClockCheckInterval(int64_t sinceLastReading)
{
    const int64_t interval = clockCheckInterval;
    int64_t next = interval * 2;
    if (sinceLastReading > 0)
        next = std::min(next, interval * clockCheckSpacing / sinceLastReading);
    clockCheckInterval = int32_t(std::clamp<int64_t>(next, 1, kMaxClockCheckInterval));
}

void CCpu::StartTimers()
{
    const uint32_t pending = registers.PendingTimerStarts();
    ForEachTimer([&](auto& timer) {
        if ((pending >> timer.kNumber) & 1)
            timer.Start(registers.TimerStart(timer.kNumber));
    });
    registers.TakeTimerStarts();
}

int32_t CCpu::TickPeripherals()
{
    StartTimersIfDue();
    switch (GetRunState()) {
    case RunMain:
    case RunSub:
        // A timer's overflow raises its INTFLAG bit; without its interrupt
        // enable the overflow is taken at once.
        ForEachTimer([&](auto& timer) {
            if (!timer.IsCounting())
                return;
            timer.Count();
            if (timer.GetOverflow()) {
                registers.SetRawBit(Reg::INTFLAG, timer.kNumber, 1);
                if (!timer.InterruptEnabled())
                    timer.TakeOverflow();
            }
        });
        return 0;
    case Sleeping: return 2;
    case Idle:
        keyStatus.EvaluateKeys();
        if (timer1.IsCounting())
            timer1.Count();
        if (WakeupFromPorta())
            ResumeFromWakeup();
        if (registers.GetT1WKEN() && timer1.GetOverflow()) {
            ResumeFromWakeup();
            registers.SetRawBit(Reg::INTFLAG, 1, 1);
            if (!registers.GetTMR1IE())
                timer1.TakeOverflow();
        }
        return 2;
    default: return 0;
    }
}

int32_t CCpu::ApplyClockSelect()
{
    const int32_t ms0 = registers.GetMS0();
    if (ms0 == 0 && GetRunState() == RunMain)
        SetRunState(RunSub);
    if (ms0 == 1 && GetRunState() == RunSub)
        SetRunState(RunMain);
    return ms0;
}

void CCpu::AdvanceUnderRepeat(int32_t pc, int32_t n)
{
    if (repeatCount != 0) {
        --repeatCount;
        registers.SetPC(repeatTarget);
        return;
    }
    repeatTarget = 0;
    NoteRepeatState();
    // The repetition is over: interrupts may be taken again.
    registers.NoteChangedInputs(WatchedInput::Interrupt);
    registers.SetPC((pc + n) & 0x1FFFF);
}

// ---------------------------------------------------------------------------
// The executors in Op order
// ---------------------------------------------------------------------------

constexpr std::array<CCpu::Executor, CCpu::kOpCount> CCpu::kExecutors = Executors();

// The executor of op, for the paths that are not the steady state's.
inline void CCpu::Dispatch(Op op, uint16_t w, uint16_t w2, int32_t pc)
{
    (this->*kExecutors[size_t(op)])(w, w2, pc);
}

// ---------------------------------------------------------------------------
// The executor
// ---------------------------------------------------------------------------

// One machine cycle: the first cycle of an instruction executes it, the
// last one completes it.
inline int32_t CCpu::RunMachineCycle()
{
    if (cyclePhase == 1) {
        if (Execute() == 1)
            return UnknownInstruction;
        FollowWrites();
    }
    return RunLaterCycle();
}

// Counts the cycle just run; the last one completes the instruction.
KRT_ALWAYS_INLINE int32_t CCpu::RunLaterCycle()
{
    if (cyclePhase + 1 <= cycleCount) {
        SetCyclePhase(cyclePhase + 1);
        return NothingCompleted;
    }
    totalCycles = int32_t(uint32_t(totalCycles) + uint32_t(cycleCount));
    SetCyclePhase(1);
    return Completed;
}

// Indexed by the decoder's runner index; Unknown's returns at once, as the
// executor does for an unknown word. The runner units are constant, so the
// table is whole before any CPU exists.
const std::array<CCpu::InstructionRunner, CCpu::kRunnerCount> CCpu::kRunners = JoinRunnerUnits();

std::array<CCpu::InstructionRunner, CCpu::kRunnerCount> CCpu::JoinRunnerUnits()
{
    const RunnerUnit* const units[kRunnerUnits] = {&kRunnerUnit0, &kRunnerUnit1, &kRunnerUnit2,
                                                   &kRunnerUnit3};
    std::array<InstructionRunner, kRunnerCount> runners{};
    for (size_t i = 0; i < kRunnerCount; ++i)
        runners[i] = (*units[i / kRunnersPerUnit])[i % kRunnersPerUnit];
    return runners;
}

KRT_NOINLINE int32_t CCpu::FollowWritesThenComplete(int32_t cycles)
{
    FollowWrites();
    return CompleteFirstCycle(cycles);
}

inline int32_t CCpu::Execute()
{
    if (!IsKrt2480())
        return 0;
    return ExecuteOnKrt2480();
}

KRT_ALWAYS_INLINE int32_t CCpu::ExecuteOnKrt2480()
{
    CheckInterruptsIfGateOpen();

    const int32_t pc = registers.GetPC();
    const uint16_t w = ReadProgramWord(pc);
    const uint16_t w2 = ReadProgramWord(pc + 1);
    const Op op = decoder->op[w];
    if (op == Op::Unknown)
        return 1;
    cycleCount = decoder->cycles[size_t(op)];
    // Every instruction but the transfers first moves past itself, before
    // any operand is read.
    if (const int32_t words = decoder->advance[size_t(op)])
        AdvancePCFrom(pc, words);

    Dispatch(op, w, w2, pc);
    return 0;
}
