#include "CCpu.h"

#include "HostClock.h"

#include <Krt2480Isa.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

using krt2480::Op;

namespace {

// Interrupt vectors.
constexpr int32_t kPortAVector = 2;
constexpr int32_t kTimerVector = 8;

// STATUS masks of the flag groups the instructions copy from the ALU.
constexpr int32_t kSixFlags = 0x3F;                              // C DC Z OV SLE SGE
constexpr int32_t kCarryZeroOverflow = 1 << 0 | 1 << 2 | 1 << 3; // C Z OV
constexpr int32_t kCarryDigitZero = 1 << 0 | 1 << 1 | 1 << 2;    // C DC Z

// PTRCON bits.
constexpr int32_t kFsr0PE = 0, kFsr1PE = 1, kLcdPE = 2, kFsr2PE = 3;
constexpr int32_t kFsr0Up = 4, kFsr1Up = 5, kLcdUp = 6, kFsr2Up = 7;

} // namespace

// The decoder's classification of every first word, made once from the
// shared instruction table so that the hot loop decodes with one lookup,
// with each instruction's cycles and how far it advances the program counter
// (0 for the transfers, which set it themselves).
struct CCpu::DecodeTable
{
    std::array<Op, 0x10000> op;
    std::array<uint16_t, 0x10000> runner; // index into kRunners
    std::array<uint8_t, size_t(Op::Count)> cycles;
    std::array<uint8_t, size_t(Op::Count)> advance;

    DecodeTable()
    {
        for (uint32_t w = 0; w < 0x10000; ++w) {
            op[w] = krt2480::Classify(uint16_t(w));
            const int32_t operandClass =
                HasOperandR(op[w]) ? OperandClassOf(uint16_t(w)) : kAnyOperand;
            runner[w] = uint16_t(size_t(op[w]) * kOperandClasses + size_t(operandClass));
        }
        for (size_t i = 0; i < size_t(Op::Count); ++i) {
            const krt2480::InsnInfo& info = krt2480::Info(Op(i));
            cycles[i] = info.cycles;
            advance[i] = AdvanceOf(Op(i));
        }
    }

    // The words an instruction moves past before its executor runs: 0 for
    // the transfers, which set the program counter themselves.
    static constexpr uint8_t AdvanceOf(Op op)
    {
        const krt2480::InsnInfo& info = krt2480::Info(op);
        return info.flow == krt2480::Flow::Transfer ? 0 : info.words;
    }
};

// Built on first use, once per process.
const CCpu::DecodeTable& CCpu::Decoder()
{
    static const DecodeTable table;
    return table;
}

// ---------------------------------------------------------------------------
// Construction and configuration
// ---------------------------------------------------------------------------

CCpu::CCpu() : decoder(&Decoder()), runnerOfWord(decoder->runner.data())
{
    registers.SetAttention(CpuReason::kClockNotSteady, true);
    alu.UseFlagTables();
    // The timers are attached from the start so that nothing can reach an
    // unattached one; Initialize attaches them again, which clears them.
    timer0.Bind(systemClock, registers);
    timer1.Bind(systemClock, registers);
    timer2.Bind(systemClock, registers);
    RefreshHostClock();
}

void CCpu::RefreshHostClock()
{
    counterFrequency = HostClock::Frequency();
    if (counterFrequency <= 0)
        counterFrequency = 1;
    // elapsed us = counts x 1e6 / frequency >= 30  <=>  counts >= ceil(30 x frequency / 1e6)
    tickThreshold = (int64_t(kPeripheralTickMicroseconds) * counterFrequency + 999999) / 1000000;
    clockCheckSpacing = int64_t(kClockCheckMicroseconds) * counterFrequency / 1000000;
    restMargin = int64_t(kRestMarginMicroseconds) * counterFrequency / 1000000;
    minRest = int64_t(kMinRestMicroseconds) * counterFrequency / 1000000;
    PaceClockReadings(!HostClock::IsVirtual());
}

void CCpu::PaceClockReadings(bool paced)
{
    hostPaced = paced;
    registers.SetAttention(CpuReason::kClockEveryStep, !paced);
    clockCheckInterval = 1;
    clockCheckCountdown = 1;
    clockCheckCycle = totalCycles;
}

void CCpu::Initialize(int32_t banks, int32_t param, int32_t family, BodyName name,
                      int32_t driveFlag, int32_t option1, int32_t option2)
{
    if (family == kNoBodyFamily)
        return;

    commonRamSize = 0;
    bodyFamily = family;
    portOption1 = option1;
    portOption2 = option2;
    bodyName = name;
    sfrCount = 0;

    subBody = SubBodyOf(name);
    if (subBody == 0)
        sfrCount = 0x40;
    krt2480Body = bodyFamily == kBodyFamilyKrt && subBody == 0;
    registers.SetAttention(CpuReason::kNoBody, !krt2480Body);
    if (krt2480Body) {
        commonRamSize = kCommonRamCells;
        std::fill(std::begin(commonRam), std::end(commonRam), 0);
    }

    registers.Initialize(this, bodyFamily, bodyName);
    if (driveFlag != 0)
        registers.SetExternalDrive(1);

    bankCount = banks;
    registers.SetBankCount(bankCount);
    bodyParam = param;

    repeatCount = 0;
    NoteRepeatState();
    SetRunState(RunMain);
    std::fill(std::begin(programMemory), std::end(programMemory), uint16_t(0));

    cycleCount = 1;
    SetCyclePhase(1);

    keyStatus.Initialize(&registers, bodyFamily, bodyName, driveFlag, portOption1, portOption2);

    RefreshHostClock();
    tickReference = HostClock::Counter();

    timer0.Bind(systemClock, registers);
    timer1.Bind(systemClock, registers);
    timer2.Bind(systemClock, registers);
}

void CCpu::LoadProgram(const uint16_t* words, int32_t start, int32_t count)
{
    if (!words || count <= 0)
        return;
    const int64_t first = start & kProgramAddressMask;
    const int64_t end = std::min<int64_t>(int64_t(start) + count, kProgramWords);
    // Never more words than were given, whatever the unmasked start was.
    const int64_t n = std::min<int64_t>(end - first, count);
    if (n <= 0)
        return;
    std::memcpy(programMemory + first, words, size_t(n) * sizeof(uint16_t));
}

int32_t CCpu::WriteDataRam(const int32_t* cells, int32_t bank, int32_t offset, int32_t count)
{
    const int32_t base = (bank & 0xFF) * kBankSize + (offset & 0x7F);
    for (int32_t i = 0; cells && i < count; ++i) {
        if ((offset & 0x7F) + i > 255)
            break;
        if (base + i >= kBankedCells)
            break;
        bankedRam[base + i] = cells[i];
    }
    return count;
}

int32_t CCpu::ReadDataRam(int32_t* cells, int32_t bank, int32_t offset, int32_t count) const
{
    const int32_t base = (bank & 0xFF) * kBankSize + (offset & 0x7F);
    for (int32_t i = 0; cells && i < count; ++i) {
        if ((offset & 0x7F) + i > 255)
            break;
        if (base + i >= kBankedCells)
            break;
        cells[i] = bankedRam[base + i];
    }
    return count;
}

void CCpu::SaveCommonRam(uint8_t* bytes, int32_t* countOut) const
{
    for (int32_t i = 0; bytes && i < commonRamSize; ++i)
        bytes[i] = uint8_t(commonRam[i] & 0xFF);
    if (countOut)
        *countOut = commonRamSize;
}

void CCpu::RestoreCommonRam(const uint8_t* bytes, int32_t* countOut)
{
    for (int32_t i = 0; bytes && i < commonRamSize; ++i)
        commonRam[i] = bytes[i];
    if (countOut)
        *countOut = commonRamSize;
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

int32_t CCpu::TickPeripherals()
{
    switch (GetRunState()) {
    case RunMain:
    case RunSub:
        if (timer0.IsCounting()) {
            timer0.Count();
            if (timer0.GetOverflow()) {
                registers.SetRawBit(Reg::INTFLAG, 0, 1);
                if (!registers.GetTMR0IE())
                    timer0.TakeOverflow();
            }
        }
        if (timer1.IsCounting()) {
            timer1.Count();
            if (timer1.GetOverflow()) {
                registers.SetRawBit(Reg::INTFLAG, 1, 1);
                if (!registers.GetTMR1IE())
                    timer1.TakeOverflow();
            }
        }
        if (timer2.IsCounting()) {
            timer2.Count();
            if (timer2.GetOverflow()) {
                registers.SetRawBit(Reg::INTFLAG, 2, 1);
                if (!registers.GetTMR2IE())
                    timer2.TakeOverflow();
            }
        }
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

namespace {

// a / b rounded up, for b > 0.
int64_t CeilDiv(int64_t a, int64_t b)
{
    return a > 0 ? (a + b - 1) / b : -(-a / b);
}

} // namespace

int64_t CCpu::TicksAtRest() const
{
    const int32_t state = GetRunState();
    if ((state != Idle && state != Sleeping) || cyclePhase != 1 || !IsKrt2480())
        return 0;
    // The port lines, their pull-ups and wake-up enables, SCAN and MS1 stay
    // as they are: nothing writes them while the CPU and the keys rest.
    if (WakeupFromPorta())
        return 0;
    if (state == Sleeping)
        return kRestsForever;
    if (!systemClock.IsSettled() || tickReference == 0)
        return 0;
    if (!registers.GetT1WKEN())
        return kRestsForever;
    if (timer1.GetOverflow())
        return 0;
    if (!timer1.IsCounting())
        return kRestsForever;
    // The count reaches 0 in as many steps; the step after overflows.
    return timer1.GetCount();
}

int64_t CCpu::SkipRestingSteps(int64_t limit, int64_t stepNs)
{
    if (limit <= 0 || stepNs <= 0 || hostPaced || !HostClock::IsVirtual())
        return 0;
    // The virtual time of the steps stays far from the counter's end.
    limit = std::min(limit, std::numeric_limits<int64_t>::max() / 4 / stepNs);
    const int64_t ticks = TicksAtRest();
    if (ticks == 0)
        return 0;
    if (GetRunState() == Sleeping)
        return limit; // a sleeping pass does not even read the clock
    // Step k (1, 2, ...) reads now + k x stepNs. A tick comes at the first
    // reading at least tickThreshold after the reference, which then
    // becomes that reading.
    const int64_t now = HostClock::Counter();
    const int64_t first =
        std::max<int64_t>(1, CeilDiv(tickReference + tickThreshold - now, stepNs));
    const int64_t period = CeilDiv(tickThreshold, stepNs);
    int64_t steps = limit;
    if (ticks != kRestsForever)
        steps = std::min(steps, first + ticks * period - 1); // before tick ticks + 1
    if (steps <= 0)
        return 0;
    const int64_t tickCount = steps >= first ? 1 + (steps - first) / period : 0;
    if (tickCount > 0) {
        if (timer1.IsCounting())
            timer1.CountSteps(tickCount);
        tickReference = now + (first + (tickCount - 1) * period) * stepNs;
    }
    NoteRestReading(now + steps * stepNs); // as the last step's reading leaves them
    return steps;
}

bool CCpu::RestDeadline(int64_t& deadline, int64_t& ticks) const
{
    ticks = TicksAtRest();
    if (ticks == 0)
        return false;
    if (GetRunState() == Sleeping) {
        deadline = HostClock::Rest::kNoDeadline;
        return true;
    }
    if (!hostPaced) {
        // Every step reads the clock: the next step that finds it moved may
        // tick. Only the virtual clock stands still in between.
        if (!HostClock::IsVirtual() || !HostClock::VirtualClockStillAt(lastCounterReading))
            return false;
        deadline = lastCounterReading + 1;
        return true;
    }
    if (ticks == kRestsForever) {
        deadline = HostClock::Rest::kNoDeadline;
        return true;
    }
    // Tick j falls due at the reference + j x tickThreshold.
    const int64_t wakeDue = tickReference + (ticks + 1) * tickThreshold;
    deadline = wakeDue - restMargin;
    return deadline - HostClock::Counter() >= minRest;
}

void CCpu::CatchUpRest(int64_t ticks)
{
    if (!hostPaced || GetRunState() != Idle || tickReference == 0 || ticks <= 0)
        return;
    const int64_t now = HostClock::Counter();
    const int64_t due =
        now - tickReference >= tickThreshold ? (now - tickReference) / tickThreshold : 0;
    const int64_t done = std::min(due, ticks);
    if (done > 0) {
        if (timer1.IsCounting())
            timer1.CountSteps(done);
        tickReference += done * tickThreshold;
    }
    NoteRestReading(now); // a reading that found the remaining ticks not yet due
}

void CCpu::NoteRestReading(int64_t reading)
{
    lastCounterReading = reading;
    clockCheckCountdown = clockCheckInterval;
    clockCheckCycle = int32_t(uint32_t(totalCycles) + uint32_t(clockCheckInterval));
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

// ---------------------------------------------------------------------------
// Stack
// ---------------------------------------------------------------------------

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

void CCpu::SetRegisterInBank(int32_t bank, int32_t address, int32_t value)
{
    const int32_t saved = registers.GetBSR0();
    registers.SetBSR0(bank);
    SetRegister(address, value);
    registers.SetBSR0(saved);
}

// The stack's 256 cells start at bank bankCount - 1. A push stores the low
// byte above the high part and moves STKPTR down by 2; the cell of the high
// part keeps the whole value shifted right by 8, so bit 16 of an address
// survives.
void CCpu::Push(int32_t value)
{
    PushAddress(value);
}

int32_t CCpu::Pop()
{
    return PopAddress();
}

KRT_ALWAYS_INLINE void CCpu::PushAddress(int32_t value)
{
    const int32_t s = registers.GetSTKPTR();
    const int32_t a = (s - 1) & 0xFF;
    StoreStackLowByte(a, value);
    bankedRam[StackIndex(a - 1)] = value >> 8;
    registers.SetSTKPTR(a - 1);
}

// The low byte goes in as a data write at 0x80 + offset with BSR0 set to
// the cell's bank for that write (SetRegisterInBank): the bank register's
// rule bounds the bank, and BSR0 gets its own value back, which only the
// rule could change.
KRT_ALWAYS_INLINE void CCpu::StoreStackLowByte(int32_t cell, int32_t value)
{
    if (!IsKrt2480())
        return;
    const int32_t linear = (bankCount - 1) * kBankSize + cell;
    const int32_t bank = registers.BoundedBank(linear >> 7);
    bankedRam[BankedIndex(bank, 0x80 + (linear & 0x7F))] = value & 0xFF;
    const int32_t saved = registers.GetBSR0();
    if (registers.BoundedBank(saved) != saved)
        registers.SetBSR0(saved);
}

KRT_ALWAYS_INLINE int32_t CCpu::PopAddress()
{
    const int32_t s = registers.GetSTKPTR();
    const uint32_t high = uint32_t(bankedRam[StackIndex(s)]);
    const uint32_t low = uint32_t(bankedRam[StackIndex(s + 1)]) & 0xFF;
    registers.SetSTKPTR(s + 2);
    return int32_t(high * 256 + low);
}

// ---------------------------------------------------------------------------
// Data address space
// ---------------------------------------------------------------------------

int32_t CCpu::StepBank(int32_t pointer, int32_t bank) const
{
    if (pointer == 0xFF)
        return bank + 1 < bankCount ? bank + 1 : 0;
    return bank - 1 >= 0 ? bank - 1 : bankCount - 1;
}

KRT_ALWAYS_INLINE void CCpu::StepFsr0()
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> kFsr0PE) & 1))
        return;
    const int32_t fsr = registers.GetRegister(Reg::FSR0);
    registers.SetFSR0(((ptrcon >> kFsr0Up) & 1) ? (fsr + 1) & 0xFF : (fsr - 1) & 0xFF);
}

// FSR1/FSR2 walk 0x80..0xFF and carry into their bank register at the ends.
KRT_ALWAYS_INLINE void CCpu::StepLinearPointer(int32_t fsr, int32_t bsr, int32_t enableBit,
                                               int32_t upBit)
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> enableBit) & 1))
        return;
    const int32_t p = registers.GetRegister(fsr);
    if ((ptrcon >> upBit) & 1) {
        if (p == 0xFF) {
            registers.SetRegister(bsr, StepBank(0xFF, registers.GetRegister(bsr)));
            registers.SetRegister(fsr, 0x80);
        } else {
            registers.SetRegister(fsr, p + 1);
        }
    } else {
        if (p == 0x80) {
            registers.SetRegister(bsr, StepBank(0x80, registers.GetRegister(bsr)));
            registers.SetRegister(fsr, 0xFF);
        } else {
            registers.SetRegister(fsr, p - 1);
        }
    }
}

KRT_ALWAYS_INLINE void CCpu::StepLcdColumn()
{
    const int32_t ptrcon = registers.GetRegister(Reg::PTRCON);
    if (!((ptrcon >> kLcdPE) & 1))
        return;
    const int32_t column = registers.GetRegister(Reg::LCDCOL);
    registers.SetRegister(Reg::LCDCOL,
                          ((ptrcon >> kLcdUp) & 1) ? (column + 1) & 0xFF : (column - 1) & 0xFF);
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadTarget(int32_t target, int32_t bank) const
{
    if (target < 0x40)
        return registers.GetRegister(target);
    if (target < 0x80)
        return commonRam[target - 0x40] & 0xFF;
    return bankedRam[BankedIndex(bank, target)] & 0xFF;
}

KRT_ALWAYS_INLINE void CCpu::WriteTarget(int32_t target, int32_t bank, int32_t v)
{
    if (target < 0x40)
        registers.SetRegister(target, v);
    else if (target < 0x80)
        commonRam[target - 0x40] = v;
    else
        bankedRam[BankedIndex(bank, target)] = v;
}

// Data address space without the body check (the executor's path).
KRT_ALWAYS_INLINE int32_t CCpu::ReadData(int32_t address)
{
    const int32_t a = address & 0xFF;
    if (a >= 0x80)
        return bankedRam[BankedIndex(registers.GetBSR0(), a)] & 0xFF;
    if (a >= 0x40)
        return commonRam[CommonIndex(a)] & 0xFF;
    if ((kLongWayReads >> a) & 1)
        return ReadWithSideEffect(a);
    return registers.GetRegisterOtherThanPC(a);
}

KRT_ALWAYS_INLINE void CCpu::WriteData(int32_t address, int32_t value)
{
    const int32_t a = address & 0xFF, v = value & 0xFF;
    if (a >= 0x80) {
        bankedRam[BankedIndex(registers.GetBSR0(), a)] = v;
        return;
    }
    if (a >= 0x40) {
        commonRam[CommonIndex(a)] = v;
        return;
    }
    if ((kSideEffectWrites >> a) & 1) {
        WriteWithSideEffect(a, v);
        return;
    }
    registers.SetRegister(a, v);
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadModify(int32_t r)
{
    // Only the KRT2480 body executes, and its registers end at 0x40
    // (sfrCount).
    if (r >= 0x40)
        return ReadData(r);
    // Below it only the indirect registers and LCDDATA read otherwise
    // than their register (as PeekData has it).
    switch (r) {
    case Reg::INDF0: return ReadTarget(registers.GetRegister(Reg::FSR0), registers.GetBSR0());
    case Reg::INDF1: return ReadTarget(registers.GetRegister(Reg::FSR1), registers.GetBSR1());
    case Reg::INDF2: return ReadTarget(registers.GetRegister(Reg::FSR2), registers.GetBSR2());
    case Reg::LCDDATA: return PeekData(r);
    default: return registers.GetRegister(r);
    }
}

int32_t CCpu::GetRegister(int32_t address)
{
    return IsKrt2480() ? ReadData(address) : 0;
}

void CCpu::SetRegister(int32_t address, int32_t value)
{
    if (IsKrt2480())
        WriteData(address, value);
}

KRT_ALWAYS_INLINE int32_t CCpu::ReadWithSideEffect(int32_t a)
{
    switch (a) {
    case Reg::INDF0: {
        const int32_t target = registers.GetRegister(Reg::FSR0);
        const int32_t bank = registers.GetBSR0();
        StepFsr0();
        return ReadTarget(target, bank);
    }
    case Reg::INDF1: {
        const int32_t target = registers.GetRegister(Reg::FSR1);
        const int32_t bank = registers.GetBSR1();
        StepLinearPointer(Reg::FSR1, Reg::BSR1, kFsr1PE, kFsr1Up);
        return ReadTarget(target, bank);
    }
    case Reg::INDF2: {
        const int32_t target = registers.GetRegister(Reg::FSR2);
        const int32_t bank = registers.GetBSR2();
        StepLinearPointer(Reg::FSR2, Reg::BSR2, kFsr2PE, kFsr2Up);
        return ReadTarget(target, bank);
    }
    case Reg::LCDDATA: return ReadLcdData();
    default: return registers.GetRegister(a);
    }
}

KRT_NOINLINE int32_t CCpu::ReadLcdData()
{
    const int32_t value = PeekData(Reg::LCDDATA);
    StepLcdColumn();
    return value;
}

int32_t CCpu::PeekData(int32_t address) const
{
    const int32_t a = address & 0xFF;
    switch (a) {
    case Reg::INDF0: return ReadTarget(registers.GetRegister(Reg::FSR0), registers.GetBSR0());
    case Reg::INDF1: return ReadTarget(registers.GetRegister(Reg::FSR1), registers.GetBSR1());
    case Reg::INDF2: return ReadTarget(registers.GetRegister(Reg::FSR2), registers.GetBSR2());
    case Reg::LCDDATA:
        return lcdRam.Read(registers.GetRegister(Reg::LCDPAGE) & 3,
                           registers.GetRegister(Reg::LCDCOL)) &
               0xFF;
    default: return ReadTarget(a, registers.GetBSR0());
    }
}

KRT_ALWAYS_INLINE void CCpu::WriteWithSideEffect(int32_t a, int32_t v)
{
    switch (a) {
    case Reg::INDF0: {
        const int32_t target = registers.GetRegister(Reg::FSR0);
        const int32_t bank = registers.GetBSR0();
        StepFsr0();
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::INDF1: {
        const int32_t target = registers.GetRegister(Reg::FSR1);
        const int32_t bank = registers.GetBSR1();
        StepLinearPointer(Reg::FSR1, Reg::BSR1, kFsr1PE, kFsr1Up);
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::INDF2: {
        const int32_t target = registers.GetRegister(Reg::FSR2);
        const int32_t bank = registers.GetBSR2();
        StepLinearPointer(Reg::FSR2, Reg::BSR2, kFsr2PE, kFsr2Up);
        WriteTarget(target, bank, v);
        return;
    }
    case Reg::LCDDATA: return WriteLcdData(v);
    case Reg::LCDCON: return WriteLcdControl(v);
    case Reg::PAPU: return WritePullUpsA(v);
    default: registers.SetRegister(a, v); return;
    }
}

// The rarer writes with side effects, kept out of the indirect registers'
// path, which runs at every instruction that names one.
KRT_NOINLINE void CCpu::WriteLcdData(int32_t v)
{
    registers.SetRegister(Reg::LCDDATA, v);
    lcdRam.Write(registers.GetRegister(Reg::LCDPAGE) & 3, registers.GetRegister(Reg::LCDCOL), v);
    StepLcdColumn();
}

KRT_NOINLINE void CCpu::WriteLcdControl(int32_t v)
{
    // Switching the display off releases the key strobe lines at once.
    if (!registers.GetSFRBANK() && !(v & 0x20)) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
    }
    registers.SetRegister(Reg::LCDCON, v);
}

KRT_NOINLINE void CCpu::WritePullUpsA(int32_t v)
{
    const int32_t keycon = registers.GetRegister(Reg::KEYCON);
    registers.SetRegister(Reg::PAPU, v);
    if (registers.GetSFRBANK())
        return;
    if (registers.GetRegister(Reg::PAXIE) != 0) {
        // Lines already low stay low, and their interrupt enables drop.
        for (int32_t i = 0; i < 8; ++i) {
            if (registers.GetRegisterBit(Reg::PORTA, i) == 0) {
                registers.SetRegisterBit(Reg::PORTA, i, 0);
                registers.SetRegisterBit(Reg::PAXIE, i, 0);
            }
        }
    } else if ((keycon >> 6) & 1) {
        registers.SetRegister(Reg::PORTA, 0xFF);
        registers.SetRegister(Reg::PAXIE, 0xFF);
    }
}

// ---------------------------------------------------------------------------
// Carries into the high byte of register pairs
// ---------------------------------------------------------------------------

// FSR1/FSR2 with bit 0 of their bank register read as one 8-bit linear value.
KRT_ALWAYS_INLINE int32_t CCpu::ReadLinear(int32_t r)
{
    const int32_t v = ReadModify(r);
    if (r == Reg::FSR1)
        return (v & 0x7F) | (registers.GetBSR1() & 1) << 7;
    if (r == Reg::FSR2)
        return (v & 0x7F) | (registers.GetBSR2() & 1) << 7;
    return v;
}

void CCpu::AddCarryToHighByte(int32_t address)
{
    const int32_t carry = alu.CarryOut(), result = alu.result;
    switch (address) {
    case Reg::TABPTRL:
        if (carry)
            SetRegister(Reg::TABPTRM, alu.AddBytes(registers.GetTABPTRM(), 1, 0));
        return;
    case Reg::PCL:
        if (carry)
            SetRegister(Reg::PCM, alu.AddBytes(registers.GetRegister(Reg::PCM), 1, 0));
        return;
    case Reg::FSR1:
        registers.SetRegisterBit(Reg::BSR1, 0, (result >> 7) & 1);
        if (carry)
            SetRegister(Reg::BSR1, alu.AddBytes(registers.GetBSR1(), 2, 0));
        return;
    case Reg::FSR2:
        registers.SetRegisterBit(Reg::BSR2, 0, (result >> 7) & 1);
        if (carry)
            SetRegister(Reg::BSR2, alu.AddBytes(registers.GetBSR2(), 2, 0));
        return;
    default: return;
    }
}

void CCpu::SubBorrowFromHighByte(int32_t address)
{
    const int32_t noBorrow = alu.CarryOut(), result = alu.result;
    switch (address) {
    case Reg::TABPTRL:
        if (!noBorrow)
            SetRegister(Reg::TABPTRM, alu.SubtractBytes(registers.GetTABPTRM(), 1, 0));
        return;
    case Reg::PCL:
        if (!noBorrow)
            SetRegister(Reg::PCM, alu.SubtractBytes(registers.GetRegister(Reg::PCM), 1, 0));
        return;
    case Reg::FSR1:
        registers.SetRegisterBit(Reg::BSR1, 0, (result >> 7) & 1);
        if (!noBorrow)
            SetRegister(Reg::BSR1, alu.SubtractBytes(registers.GetBSR1(), 2, 0));
        return;
    case Reg::FSR2:
        registers.SetRegisterBit(Reg::BSR2, 0, (result >> 7) & 1);
        if (!noBorrow)
            SetRegister(Reg::BSR2, alu.SubtractBytes(registers.GetBSR2(), 2, 0));
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------
// Interrupts, sleep and the key strobe
// ---------------------------------------------------------------------------

void CCpu::EnterInterrupt(int32_t vector)
{
    Push(registers.GetPC());
    registers.SetPC(vector);
    registers.SetGLINTD(0);
    ++interruptEntries;
    lastEntryAddress = registers.GetPC();
}

// Before every fetch. Port-A requests are levels: every enabled line at 0
// enters vector 2, every timer with its interrupt enabled and an overflow
// pending enters vector 8; entries made in one check nest.
void CCpu::CheckInterrupts()
{
    // Every entry writes GLINTD, and every overflow taken is a change, so
    // the gate is reassessed before the next fetch.
    if (registers.GetGLINTD() != 1 || repeatTarget != 0)
        return;
    const int32_t portEnable = registers.GetBitSCAN() ? 1 : registers.GetKE();
    if (portEnable) {
        // Entering an interrupt touches neither PAXIE nor PORTA.
        const int32_t requests =
            registers.GetRawRegister(Reg::PAXIE) & ~registers.GetRawRegister(Reg::PORTA) & 0xFF;
        for (int32_t i = 0; requests && i < 8; ++i) {
            if ((requests >> i) & 1) {
                registers.SetRawBit(Reg::PAIF, i, 1);
                EnterInterrupt(kPortAVector);
            }
        }
    }
    if (registers.GetTMR0IE() && timer0.TakeOverflow()) {
        registers.SetTMRXI(0, 1);
        EnterInterrupt(kTimerVector);
    }
    if (registers.GetTMR1IE() && timer1.TakeOverflow()) {
        registers.SetTMRXI(1, 1);
        EnterInterrupt(kTimerVector);
    }
    if (registers.GetTMR2IE() && timer2.TakeOverflow()) {
        registers.SetTMRXI(2, 1);
        EnterInterrupt(kTimerVector);
    }
}

// Whether the check would enter anything now: the conditions of
// CheckInterrupts without its effects.
bool CCpu::InterruptWouldBeEntered() const
{
    if (registers.GetGLINTD() != 1 || repeatTarget != 0)
        return false;
    const int32_t portEnable = registers.GetBitSCAN() ? 1 : registers.GetKE();
    if (portEnable &&
        (registers.GetRawRegister(Reg::PAXIE) & ~registers.GetRawRegister(Reg::PORTA) & 0xFF) != 0)
        return true;
    return (registers.GetTMR0IE() && timer0.GetOverflow() == 1) ||
           (registers.GetTMR1IE() && timer1.GetOverflow() == 1) ||
           (registers.GetTMR2IE() && timer2.GetOverflow() == 1);
}

void CCpu::ReassessInterruptGate()
{
    registers.TakeChangedInputs(WatchedInput::Interrupt);
    registers.SetAttention(CpuReason::kInterruptGateOpen, InterruptWouldBeEntered());
}

int32_t CCpu::WakeupFromPorta() const
{
    if (!IsKrt2480())
        return 0;
    if (!registers.GetBitSCAN()) {
        for (int32_t j = 0; j < 8; ++j)
            if (registers.GetRegisterBit(Reg::PAPU, j) && registers.GetPAWAKEBit(j) &&
                !registers.GetPORTABit(j))
                return 1;
        return 0;
    }
    if (!registers.GetMS1())
        return 0;
    for (int32_t j = 0; j < 8; ++j)
        if (registers.GetPAWAKEBit(j) && !registers.GetPORTABit(j))
            return 1;
    return 0;
}

// The strobe lines follow the strobe control; once they do, they stay right
// until one of their inputs (or the lines themselves) is written again.
inline void CCpu::StrobeOutput()
{
    if (!IsKrt2480())
        return;
    WriteStrobeLines();
    registers.TakeChangedInputs(WatchedInput::Strobe);
}

KRT_ALWAYS_INLINE void CCpu::RefreshStrobeIfChanged()
{
    if (registers.ChangedInputs() & WatchedInput::Strobe)
        StrobeOutput();
}

inline void CCpu::WriteStrobeLines()
{
    if (!registers.GetBitLCDON()) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
        return;
    }
    // SCAN and KE from the primary KEYCON, ST, ALL and the line number as
    // the program sees KEYCON.
    const int32_t keyconPrimary = registers.GetRawRegister(Reg::KEYCON);
    if ((keyconPrimary & 0x40) || !(keyconPrimary & 0x80))
        return;
    const int32_t keycon = registers.GetRegister(Reg::KEYCON);
    if (!(keycon & 0x20))
        return;
    if (keycon & 0x10) {
        registers.SetRegister(Reg::STBL, 0);
        registers.SetRegister(Reg::STBH, 0);
        return;
    }
    // Exactly the selected strobe line low.
    const int32_t lines = ~(1 << (keycon & 0x0F)) & 0xFFFF;
    registers.SetRegister(Reg::STBL, lines & 0xFF);
    registers.SetRegister(Reg::STBH, lines >> 8);
}

// SLEEP: MS1 selects the idle state (timer 1 and the keys keep running) or
// the sleep state, which the worker thread enters after a 10 ms pause.
void CCpu::EnterLowPower()
{
    if (registers.GetMS1()) {
        SetRunState(Idle);
        return;
    }
    HostClock::SleepMs(10);
    SetRunState(Sleeping);
}

// ---------------------------------------------------------------------------
// Program flow helpers
// ---------------------------------------------------------------------------

// Two-word conditional jumps: the target lies in the 64K-word half of the
// instruction's successor.
KRT_ALWAYS_INLINE void CCpu::ConditionalJump(uint16_t w2, bool taken)
{
    if (taken)
        registers.SetPC((registers.GetPC() & 0x10000) | w2);
}

// A byte of program memory as data: the low byte of a word for an even byte
// address, the high byte for an odd one.
KRT_ALWAYS_INLINE void CCpu::TableRead(int32_t r, int32_t address)
{
    const uint16_t word = ReadProgramWord(int32_t((uint32_t(address) & 0xFFFFFF) >> 1));
    WriteData(r, (address & 1) ? word >> 8 : word & 0xFF);
}

// TBLRD r,+ and TBLRD r,-: the byte at TABPTR, then the pointer moves by one
// within its 24 bits.
KRT_ALWAYS_INLINE void CCpu::TableReadAndStep(int32_t r, int32_t step)
{
    const int32_t a = TablePointer();
    TableRead(r, a);
    const int32_t next = (a + step) & 0xFFFFFF;
    registers.SetTABPTRH(next >> 16);
    registers.SetTABPTRM(next >> 8);
    registers.SetTABPTRL(next);
}

// ---------------------------------------------------------------------------
// Special words and returns
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpNOP(uint16_t, uint16_t, int32_t) {}

KRT_ALWAYS_INLINE void CCpu::OpWDTRST(uint16_t, uint16_t, int32_t)
{
    registers.SetTOFlag(1);
    registers.SetPDFlag(1);
}

KRT_ALWAYS_INLINE void CCpu::OpSLEEP(uint16_t, uint16_t, int32_t)
{
    EnterLowPower();
}

KRT_ALWAYS_INLINE void CCpu::OpRET(uint16_t, uint16_t, int32_t)
{
    registers.SetPC(PopAddress());
}

KRT_ALWAYS_INLINE void CCpu::OpRETI(uint16_t, uint16_t, int32_t)
{
    registers.SetPC(PopAddress());
    registers.SetGLINTD(1);
}

// ---------------------------------------------------------------------------
// Long and paged transfers
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpLJMP(uint16_t w, uint16_t w2, int32_t)
{
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

KRT_ALWAYS_INLINE void CCpu::OpLCALL(uint16_t w, uint16_t w2, int32_t pc)
{
    PushAddress(pc + 2);
    registers.SetPC(krt2480::FieldHi(w) << 16 | w2);
}

KRT_ALWAYS_INLINE void CCpu::OpTCALL(uint16_t w, uint16_t, int32_t pc)
{
    PushAddress(pc + 1);
    registers.SetPC(krt2480::FieldAbs(w));
}

KRT_ALWAYS_INLINE void CCpu::OpJMP(uint16_t w, uint16_t, int32_t pc)
{
    registers.SetPC(int32_t(krt2480::PageTarget(uint32_t(pc), w)));
}

KRT_ALWAYS_INLINE void CCpu::OpCALL(uint16_t w, uint16_t, int32_t pc)
{
    PushAddress(pc + 1);
    registers.SetPC(int32_t(krt2480::PageTarget(uint32_t(pc), w)));
}

// ---------------------------------------------------------------------------
// Nibble moves and exchanges (r is written before ACC)
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpRRD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | v >> 4);
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpRLD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpXCHL(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
    SetAcc((Acc() & 0xF0) | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpXCHH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
    SetAcc((Acc() & 0xF0) | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpXCH(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Acc());
    SetAcc(v);
}

KRT_ALWAYS_INLINE void CCpu::OpMOVLN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0xF0) | (Acc() & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpMOVHN_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (Acc() & 0x0F) << 4 | (v & 0x0F));
}

KRT_ALWAYS_INLINE void CCpu::OpMOVLN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) & 0x0F);
}

KRT_ALWAYS_INLINE void CCpu::OpMOVHN_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(ReadData(r) >> 4);
}

// ---------------------------------------------------------------------------
// Logic
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpOR_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) | Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) & Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r) ^ Acc();
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpCPL_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ~ReadData(r) & 0xFF;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpOR_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) | Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) & Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r) ^ Acc();
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpCPL_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ~ReadModify(r) & 0xFF;
    WriteData(r, v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpOR_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() | k;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpAND_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() & k;
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpXOR_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    const int32_t v = Acc() ^ k;
    SetAcc(v);
    SetZero(v);
}

// ---------------------------------------------------------------------------
// Rotates and shifts through C
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpRRC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

KRT_ALWAYS_INLINE void CCpu::OpRRC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, Carry() << 7 | v >> 1);
    SetCarry(v & 1);
}

KRT_ALWAYS_INLINE void CCpu::OpRLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

KRT_ALWAYS_INLINE void CCpu::OpRLC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v << 1 | Carry()) & 0xFF);
    SetCarry(v >> 7);
}

KRT_ALWAYS_INLINE void CCpu::OpSHRC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc(Carry() << 7 | ReadData(r) >> 1);
}

KRT_ALWAYS_INLINE void CCpu::OpSHLC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) << 1 | Carry()) & 0xFF);
}

KRT_ALWAYS_INLINE void CCpu::OpSWAP_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc((v & 0x0F) << 4 | v >> 4);
}

KRT_ALWAYS_INLINE void CCpu::OpSWAP_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    WriteData(r, (v & 0x0F) << 4 | v >> 4);
}

// ---------------------------------------------------------------------------
// Binary arithmetic: result to ACC
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpADD_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(Acc(), v, 0));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(Acc(), v, Carry()));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, Acc(), 0));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, Acc(), 1 - Carry()));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpINC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.AddBytes(1, v, 0));
    SetFlags(kCarryZeroOverflow);
}

KRT_ALWAYS_INLINE void CCpu::OpDEC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.SubtractBytes(v, 1, 0));
    SetFlags(kCarryZeroOverflow);
}

KRT_ALWAYS_INLINE void CCpu::OpADD_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.AddBytes(Acc(), k, 0));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.AddBytes(Acc(), k, Carry()));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.SubtractBytes(k, Acc(), 0));
    SetFlags(kSixFlags);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(alu.SubtractBytes(k, Acc(), 1 - Carry()));
    SetFlags(kSixFlags);
}

// ---------------------------------------------------------------------------
// Binary arithmetic: result to r, carried into the high byte
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpADD_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(v, Acc(), 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kSixFlags, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpADDC_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(v, Acc(), Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kSixFlags, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpINC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.AddBytes(1, v, 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kCarryZeroOverflow, flags);
    CarryIntoHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpSUB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, Acc(), 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kSixFlags, flags);
    BorrowFromHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpSUBB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, Acc(), 1 - Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kSixFlags, flags);
    BorrowFromHighByte(r);
}

KRT_ALWAYS_INLINE void CCpu::OpDEC_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, 1, 0);
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kCarryZeroOverflow, flags);
    BorrowFromHighByte(r);
}

// ---------------------------------------------------------------------------
// Decimal arithmetic
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpDADDC_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.DecimalAdd(Acc(), v, Carry()));
    SetFlags(kCarryDigitZero);
}

KRT_ALWAYS_INLINE void CCpu::OpDADDC_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    const int32_t result = alu.DecimalAdd(v, Acc(), Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kCarryDigitZero, flags);
}

KRT_ALWAYS_INLINE void CCpu::OpDSUBB_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(alu.DecimalSubtract(v, Acc(), 1 - Carry()));
    SetFlags(kCarryDigitZero);
}

KRT_ALWAYS_INLINE void CCpu::OpDSUBB_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadModify(r);
    const int32_t result = alu.DecimalSubtract(v, Acc(), 1 - Carry());
    const int32_t flags = alu.StatusBits();
    WriteData(r, result);
    SetFlagBits(kCarryDigitZero, flags);
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpMOV_A_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    SetAcc(v);
    SetZero(v);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_R_A(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, Acc());
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_A_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    SetAcc(k);
}

KRT_ALWAYS_INLINE void CCpu::OpCLR_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, 0);
    SetZero(0);
}

KRT_ALWAYS_INLINE void CCpu::OpTST_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetZero(ReadData(r));
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRL_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRL(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRM_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRM(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_TABPTRH_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetTABPTRH(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_BSR0_K(uint16_t w, uint16_t, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    registers.SetBSR0(k);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_T_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    WriteData(krt2480::FieldT(w), v);
}

KRT_ALWAYS_INLINE void CCpu::OpMOV_R_T(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(krt2480::FieldT(w));
    WriteData(r, v);
}

// ---------------------------------------------------------------------------
// Bits
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpBCLR(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) & ~Bit(w) & 0xFF);
}

KRT_ALWAYS_INLINE void CCpu::OpBSET(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) | Bit(w));
}

KRT_ALWAYS_INLINE void CCpu::OpBTGL(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    WriteData(r, ReadModify(r) ^ Bit(w));
}

// ---------------------------------------------------------------------------
// Two-word conditional jumps
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpJGE_A_K(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() >= k);
}

KRT_ALWAYS_INLINE void CCpu::OpJLE_A_K(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() <= k);
}

KRT_ALWAYS_INLINE void CCpu::OpJEQ_A_K(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t k = krt2480::FieldK(w);
    ConditionalJump(w2, Acc() == k);
}

KRT_ALWAYS_INLINE void CCpu::OpJGE_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() >= v);
}

KRT_ALWAYS_INLINE void CCpu::OpJLE_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() <= v);
}

KRT_ALWAYS_INLINE void CCpu::OpJEQ_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t v = ReadData(r);
    ConditionalJump(w2, Acc() == v);
}

KRT_ALWAYS_INLINE void CCpu::OpJBC(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    ConditionalJump(w2, !(ReadData(r) & Bit(w)));
}

KRT_ALWAYS_INLINE void CCpu::OpJBS(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    ConditionalJump(w2, (ReadData(r) & Bit(w)) != 0);
}

KRT_ALWAYS_INLINE void CCpu::OpDJNZ_A_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    SetAcc((ReadData(r) - 1) & 0xFF);
    ConditionalJump(w2, Acc() != 0);
}

KRT_ALWAYS_INLINE void CCpu::OpDJNZ_R(uint16_t w, uint16_t w2, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t target = (registers.GetPC() & 0x10000) | w2;
    const int32_t v = ReadLinear(r);
    const int32_t result = alu.SubtractBytes(v, 1, 0);
    WriteData(r, result);
    if (result != 0)
        registers.SetPC(target);
    BorrowFromHighByte(r);
}

// ---------------------------------------------------------------------------
// REPEAT and table reads
// ---------------------------------------------------------------------------

KRT_ALWAYS_INLINE void CCpu::OpREPEAT_R(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    const int32_t n = ReadData(r);
    repeatCount = n != 0 ? n - 1 : 255;
    repeatTarget = registers.GetPC();
    NoteRepeatState();
    // No interrupt is taken while the repetition runs.
    registers.NoteChangedInputs(WatchedInput::Interrupt);
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    TableRead(r, TablePointer());
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD_INC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), 1);
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRD_DEC(uint16_t w, uint16_t, int32_t)
{
    TableReadAndStep(krt2480::FieldR(w), -1);
}

KRT_ALWAYS_INLINE void CCpu::OpTBLRDA(uint16_t w, uint16_t, int32_t)
{
    const int32_t r = krt2480::FieldR(w);
    TableRead(r, (TablePointer() + Acc()) & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// The executors in Op order
// ---------------------------------------------------------------------------

constexpr std::array<CCpu::Executor, CCpu::kOpCount> CCpu::kExecutors = {
    nullptr, // Unknown
#define KRT2480_INSTRUCTION(name, ...) &CCpu::Op##name,
#include <Krt2480Instructions.inc>
#undef KRT2480_INSTRUCTION
};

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
        RefreshStrobeIfChanged();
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

// The instructions whose low byte is a data address r.
constexpr bool CCpu::HasOperandR(Op op)
{
    if (op == Op::Unknown || op == Op::Count)
        return false;
    switch (krt2480::Info(op).form) {
    case krt2480::Form::R:
    case krt2480::Form::RTarget:
    case krt2480::Form::RB:
    case krt2480::Form::RBTarget:
    case krt2480::Form::TR: return true;
    default: return false;
    }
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

template <Op op, int32_t operandClass>
int32_t CCpu::RunFirstCycle(CCpu& cpu, uint16_t w, int32_t pc)
{
    if constexpr (op == Op::Unknown || op == Op::Count) {
        return UnknownInstruction;
    } else {
        // The word is rebuilt with the bits of r that the class fixes, which
        // leaves its value as it is and lets the compiler see them.
        if constexpr (operandClass == kBankedOperand) {
            w = uint16_t(w | 0x80);
        } else if constexpr (operandClass == kCommonOperand) {
            w = uint16_t((w & ~0x80) | 0x40);
        } else if constexpr (operandClass == kIndf0Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF0);
        } else if constexpr (operandClass == kIndf1Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF1);
        } else if constexpr (operandClass == kIndf2Operand) {
            w = uint16_t((w & 0xFF00) | Reg::INDF2);
        } else if constexpr (operandClass == kOtherRegister) {
            w = uint16_t(w & ~0xC0);
            KRT_ASSUME((w & 0xFF) != Reg::INDF0 && (w & 0xFF) != Reg::INDF1 &&
                       (w & 0xFF) != Reg::INDF2);
        }
        // Program memory does not change while the CPU runs, so the second
        // word is read here, where one-word instructions drop the read.
        const uint16_t w2 = cpu.ReadProgramWord(pc + 1);
        constexpr int32_t kCycles = krt2480::Info(op).cycles;
        constexpr int32_t kAdvance = DecodeTable::AdvanceOf(op);
        cpu.cycleCount = kCycles;
        // No repetition is under way here.
        if constexpr (kAdvance != 0)
            cpu.registers.SetPC((pc + kAdvance) & 0x1FFFF);
        constexpr Executor executor = kExecutors[size_t(op)];
        (cpu.*executor)(w, w2, pc);
        // The strobe output's refresh is rare and goes apart, as a tail
        // call, so that the runner itself keeps nothing across a call.
        if (cpu.registers.ChangedInputs() & WatchedInput::Strobe)
            return cpu.RefreshStrobeThenComplete(kCycles);
        return cpu.CompleteFirstCycle(kCycles);
    }
}

// Runner index = op x kOperandClasses + operand class; an instruction
// without r has its one runner at every class.
template <size_t index> constexpr CCpu::InstructionRunner CCpu::RunnerAt()
{
    constexpr Op op = Op(index / kOperandClasses);
    constexpr int32_t indexClass = int32_t(index % kOperandClasses);
    constexpr int32_t operandClass = HasOperandR(op) ? indexClass : kAnyOperand;
    return &CCpu::RunFirstCycle<op, operandClass>;
}

template <size_t... Indices>
constexpr std::array<CCpu::InstructionRunner, sizeof...(Indices)>
CCpu::MakeRunners(std::index_sequence<Indices...>)
{
    return {RunnerAt<Indices>()...};
}

// Indexed by the decoder's runner index; Unknown's returns at once, as the
// executor does for an unknown word.
const std::array<CCpu::InstructionRunner, CCpu::kRunnerCount> CCpu::kRunners =
    CCpu::MakeRunners(std::make_index_sequence<CCpu::kRunnerCount>());

KRT_NOINLINE int32_t CCpu::RefreshStrobeThenComplete(int32_t cycles)
{
    StrobeOutput();
    return CompleteFirstCycle(cycles);
}

// A one-cycle instruction completes with its first cycle; a longer one
// completes in the steps that follow.
KRT_ALWAYS_INLINE int32_t CCpu::CompleteFirstCycle(int32_t cycles)
{
    if (cycles <= 1) {
        totalCycles = int32_t(uint32_t(totalCycles) + uint32_t(cycles));
        return Completed;
    }
    // Only the steady state gets here: the second cycle is its one reason.
    cyclePhase = 2;
    registers.SetAttention(CpuReason::kSecondCycle, true);
    return NothingCompleted;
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
