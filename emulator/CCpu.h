// The emulated KRT2480 microcontroller.
//
// One CCpu owns everything of the chip: program memory, common and banked
// data RAM (the banked RAM also holds the hardware stack), the arithmetic
// unit, the register file, display RAM, the key status, the system clock and
// the three timers. The run loop calls Drive() in a tight loop; each call
// makes one peripheral-tick check, one clock step and, while the clock's tick
// allows, one machine cycle of the current instruction.
//
// Once the clock has settled and the CPU runs, a drive step goes straight to
// the runner of the instruction at the program counter (one per Op): one
// word of "attention" bits and the cycle count of the next clock reading
// decide it, inline in the caller. The strobe lines and the interrupt gate
// are redone only after the register file, a timer or REPEAT reports a
// change of their inputs, and the host clock is read about every 2
// microseconds; everything a caller can observe between two drive steps is
// as if each step did all of it.
//
// Only the body KRT2480 (family 3, sub-body 0) executes. For any other body
// name the CPU is configured but executes nothing.
//
// Host time comes from HostClock: the counter frequency and the clock kind are
// read at construction and at every Initialize (or RefreshHostClock()).
#pragma once

#include "StateAccess.h"

#include "BodyName.h"
#include "CAlu.h"
#include "CKeyStatus.h"
#include "CLCDRam.h"
#include "CSFRRam.h"
#include "CSystemClock.h"
#include "CTimer.h"
#include "HostClock.h"

#include <Krt2480Isa.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

class CCpu
{
    friend struct machinestate::Access;

public:
    static constexpr int32_t kProgramWords = 0x40000;
    static constexpr int32_t kProgramAddressMask = 0x3FFFF;
    static constexpr int32_t kBankSize = 128;
    static constexpr int32_t kBankedCells = 256 * kBankSize;
    static constexpr int32_t kCommonRamCells = 64;
    // Timers and idle checks advance at most once per this many microseconds.
    static constexpr int32_t kPeripheralTickMicroseconds = 30;
    // With the host's clock the counter is read on every n-th drive step
    // only ("paced" readings), since a reading costs as much as several
    // emulated instructions. n follows the speed of the caller so that
    // readings stay about kClockCheckMicroseconds apart, so a due tick is
    // seen at most about that late. A tick seen late still starts its period
    // when it fell due, as a reading at every step would have had it, so the
    // timers keep their rate; after a gap of a whole period or more between
    // readings the period starts afresh at the reading (one tick, never a
    // burst). No two ticks are ever less than 30 microseconds apart. The
    // virtual clock is cheap to read and is read at every step, so virtual
    // runs stay exact.
    static constexpr int32_t kMaxClockCheckInterval = 1024;
    static constexpr int32_t kClockCheckMicroseconds = 2;
    // A rest on the host's clock ends this long before the tick that may
    // wake the CPU, which the run loop then meets spinning, as it would
    // without the rest; a rest shorter than kMinRestMicroseconds is not
    // taken.
    static constexpr int32_t kRestMarginMicroseconds = 200;
    static constexpr int32_t kMinRestMicroseconds = 100;
    // TicksAtRest: no peripheral tick can wake the CPU.
    static constexpr int64_t kRestsForever = INT64_MAX;

    enum RunState : int32_t { RunMain = 1, RunSub = 2, Sleeping = 3, Idle = 4 };
    // Results of Drive() and StartInstructionCycle().
    enum DriveResult : int32_t { NothingCompleted = 0, UnknownInstruction = 1, Completed = 2 };

    CCpu();
    virtual ~CCpu() = default;

    CCpu(const CCpu&) = delete;
    CCpu& operator=(const CCpu&) = delete;

    // --- Configuration ------------------------------------------------------

    // Configures the body and resets the CPU state; family 255 changes
    // nothing. The machine calls it with 64, 4, 3, "KRT2480", 0, 0, 0.
    void Initialize(int32_t bankCount, int32_t bodyParam, int32_t bodyFamily, BodyName name,
                    int32_t driveFlag, int32_t portOption1, int32_t portOption2);
    // Copies up to count words to program memory from word address start
    // (masked), stopping at the end of program memory.
    void LoadProgram(const uint16_t* words, int32_t start, int32_t count);
    uint16_t ReadProgramWord(int32_t address) const
    {
        return programMemory[address & kProgramAddressMask];
    }
    // Copies of banked RAM for the RAM save and restore: count cells from
    // (bank & 0xFF) x 128 + (offset & 0x7F) on, as far as the offset
    // (offset & 0x7F) + i stays within 255 and the cell within banked RAM.
    // Both return count.
    int32_t WriteDataRam(const int32_t* cells, int32_t bank, int32_t offset, int32_t count);
    int32_t ReadDataRam(int32_t* cells, int32_t bank, int32_t offset, int32_t count) const;
    // Common RAM as bytes; count out is commonRamSize.
    void SaveCommonRam(uint8_t* bytes, int32_t* countOut) const;
    void RestoreCommonRam(const uint8_t* bytes, int32_t* countOut);
    // Re-reads the host clock's frequency and kind (see HostClock.h); paced
    // readings go with the host's clock.
    void RefreshHostClock();
    // Paced readings (see kClockCheckMicroseconds) on or off. Tests switch
    // them on with the virtual clock to follow the host clock's scheme
    // step by step.
    void PaceClockReadings(bool paced);

    // --- Running ------------------------------------------------------------

    // One drive step: peripheral tick when due, clock step, and one machine
    // cycle if the run state's tick is set. Returns a DriveResult; run
    // states 3 and 4 return Completed.
    KRT_ALWAYS_INLINE int32_t Drive()
    {
        // In the steady state the clock's step changes nothing and both of
        // its ticks are set, so the run state's tick lets the instruction
        // (or the second cycle of a two-cycle one) run; the peripheral tick
        // can be due only once the cycle budget of paced readings is spent
        // (with the virtual clock, CpuReason::kClockEveryStep sends every
        // step the long way, which looks at the clock).
        // Shifting out the run loop's groups costs no more than the test.
        const uint32_t attention = registers.Attention() << WatchedInput::kRunLoopGroupBits;
        if (!PacedClockCheckDue()) {
            if (attention == 0)
                return RunSteadyInstruction();
            if (attention == CpuReason::kSecondCycle << WatchedInput::kRunLoopGroupBits)
                return FinishSecondCycle();
        }
        return DriveWithClockCheck();
    }
    // One machine cycle of the current instruction.
    int32_t StartInstructionCycle();
    // The interrupt check, then fetch and execute one instruction; sets
    // cycleCount. Returns 1 for an unknown word (nothing changed), else 0.
    int32_t ExecuteInstruction();
    // True at most once per 30 microseconds of host time.
    bool PeripheralTickDue()
    {
        // On the virtual clock the countdown is always 1: every call looks.
        if (--clockCheckCountdown > 0)
            return false;
        if (!hostPaced && HostClock::VirtualClockStillAt(lastCounterReading)) {
            // The virtual clock has not moved since the last reading, which
            // found no tick due (or took it), so none is due now either.
            clockCheckCountdown = 1;
            return false;
        }
        return ReadTickClock();
    }
    // Timers (run states 1, 2) or the idle state's key, timer-1 and wake-up
    // checks (run state 4).
    int32_t TickPeripherals();
    // Follows MS0 between run states 1 and 2; returns MS0.
    int32_t ApplyClockSelect();

    // --- Rest ---------------------------------------------------------------
    //
    // The CPU rests while it is idle or asleep and only host time can change
    // what it does next (the caller sees to the rest of the keys: no release
    // posted, the held keys' lines driven as they stay, CKeyStatus::IsAtRest).
    // Asleep, a pass makes a wake-up test and nothing else; in the idle state
    // a peripheral tick evaluates the keys (which then changes nothing),
    // counts timer 1 and wakes the CPU on a port-A line (none while resting:
    // a held key's low scan line rests only without its PAWAKE bit) or, with
    // T1WKEN, on timer 1's overflow flag. So the ticks up to the one that
    // may wake the CPU do nothing but count timer 1, and can be done at once.

    // The peripheral ticks that can pass from now on with no effect but timer
    // 1's counting: kRestsForever when no tick can wake the CPU (asleep no
    // tick runs at all), 0 when it does not rest (it executes, a port-A line
    // wakes it, the next tick may wake it, or the idle tick is not in its
    // steady form: the clock settling, no reference time yet).
    int64_t TicksAtRest() const;
    // The rest on the virtual clock with readings at every step: at most
    // `limit` drive steps, each read `stepNs` of virtual time after the one
    // before, done at once (the caller moves the clock by the steps done
    // times stepNs). Stops before the step at which a tick may wake the CPU;
    // 0 when the CPU does not rest, or the readings are paced.
    int64_t SkipRestingSteps(int64_t limit, int64_t stepNs);
    // The rest of a thread that runs the drive steps: until which counter
    // reading it may block (HostClock::Rest::kNoDeadline: no bound), and the
    // ticks at rest to hand to CatchUpRest. With paced readings (the host's
    // scheme) that is kRestMarginMicroseconds before the tick that may wake
    // the CPU; with readings at every step (the virtual clock) until the
    // clock moves. False when there is nothing to rest for.
    bool RestDeadline(int64_t& deadline, int64_t& ticks) const;
    // After such a rest, with paced readings: the ticks that fell due in it
    // (at most `ticks`) done at once, each at the moment it fell due, as
    // readings at every step would have had them; the reference keeps its
    // phase. With readings at every step the next step's reading does it.
    void CatchUpRest(int64_t ticks);
    // True while the run state is 1 or 2 (a drive step may execute).
    bool IsExecuting() const { return (registers.Attention() & CpuReason::kNotExecuting) == 0; }
    // True when the next drive step is the steady one (the instruction at
    // once) and nothing at all is pending, the run loop's groups included.
    KRT_ALWAYS_INLINE bool IsSteady() const
    {
        return NothingPendingIn(registers.Attention()) && !PacedClockCheckDue();
    }
    // Why RunSteadyInstructions stopped.
    enum SteadyStop : int32_t {
        kRanAll,          // every instruction asked for ran
        kLeftSteadyState, // IsSteady() no longer held before the next one
        kUnknownMet,      // an unknown word (not counted)
        kRunLoopWorkDue,  // the last one gave the clock select or display bus work
        kBreakpointMet,   // the next one's address is a breakpoint (not run)
    };
    // Up to `count` instructions back to back, each only while IsSteady()
    // holds before it and each completed by as many drive steps as it takes:
    // the run loop's steady passes without a return to the loop between
    // them. Returns the instructions completed; `stop` says why it ended.
    // With `keysHeld` an instruction that changes the held keys' lines
    // (the key-lines group) ends them too, so that the next pass drives the
    // lines anew before the next instruction.
    int64_t RunSteadyInstructions(int64_t count, int32_t& stop, bool keysHeld = false);
    // The same for a debugger with breakpoints: before each instruction its
    // address is looked up in `breakpoints` (one bit per program address,
    // 0x20000 bits), and a set bit stops the run before it (kBreakpointMet).
    // RunSteadyInstructions itself never looks.
    int64_t RunSteadyInstructionsToBreakpoint(int64_t count, int32_t& stop,
                                              const uint64_t* breakpoints, bool keysHeld = false);
    // The normal way an instruction moves past itself; honours REPEAT.
    void AdvancePC(int32_t n) { AdvancePCFrom(registers.GetPC(), n); }

    int32_t GetRunState() const { return runState.load(std::memory_order_relaxed); }
    void SetRunState(int32_t state)
    {
        // Sleep blanks the picture (with MS1 0), waking shows it again: the
        // notice follows the new state, so a picture drawn for it sees it.
        const bool sleepChanges =
            (runState.load(std::memory_order_relaxed) == Sleeping) != (state == Sleeping);
        runState.store(state, std::memory_order_relaxed);
        if (sleepChanges)
            lcdRam.NoteChange();
        registers.SetAttention(CpuReason::kNotExecuting, state != RunMain && state != RunSub);
        registers.NoteChangedInputs(WatchedInput::ClockSelect);
    }

    // --- Stack, interrupts, strobe ------------------------------------------

    void Push(int32_t value);
    int32_t Pop();
    void EnterInterrupt(int32_t vector);
    // Interrupt entries so far (wrapping) and the address the last one went
    // to: an instruction tracer sees that the instruction of a step came from
    // a vector, not from the address before it.
    uint32_t GetInterruptEntries() const { return interruptEntries; }
    int32_t GetLastEntryAddress() const { return lastEntryAddress; }
    // 1 if a port-A line wakes the CPU; changes nothing.
    int32_t WakeupFromPorta() const;
    // Refreshes the key strobe lines STBL/STBH after an instruction.
    void DoStrobeOutput();

    // --- Data address space -------------------------------------------------

    // Read with side effects (pointer post-modify, LCD column step).
    int32_t GetRegister(int32_t address);
    void SetRegister(int32_t address, int32_t value);
    // The same read without any pointer or column step.
    int32_t GetSFRegister(int32_t address) const { return IsKrt2480() ? PeekData(address) : 0; }
    void SetRegisterInBank(int32_t bank, int32_t address, int32_t value);
    int32_t StepBank(int32_t pointer, int32_t bank) const;
    void AddCarryToHighByte(int32_t address);
    void SubBorrowFromHighByte(int32_t address);

    // --- Parts and state ----------------------------------------------------

    CSFRRam& Registers() { return registers; }
    const CSFRRam& Registers() const { return registers; }
    CLCDRam& LCDRam() { return lcdRam; }
    const CLCDRam& LCDRam() const { return lcdRam; }
    CKeyStatus& KeyStatus() { return keyStatus; }
    CAlu& Alu()
    {
        alu.UpdateFlagFields();
        return alu;
    }
    CSystemClock& SystemClock() { return systemClock; }
    // A timer whose enable a write has just set is started first, so the
    // caller sees it as the write left it.
    CTimer0& Timer0()
    {
        StartTimersIfDue();
        return timer0;
    }
    CTimer1& Timer1()
    {
        StartTimersIfDue();
        return timer1;
    }
    CTimer2& Timer2()
    {
        StartTimersIfDue();
        return timer2;
    }

    int32_t GetBankCount() const { return bankCount; }
    int32_t GetBodyParam() const { return bodyParam; }
    int32_t GetBodyFamily() const { return bodyFamily; }
    int32_t GetSubBody() const { return subBody; }
    const BodyName& GetBodyName() const { return bodyName; }
    int32_t GetSfrCount() const { return sfrCount; }
    int32_t GetCommonRamSize() const { return commonRamSize; }
    int32_t GetPortOption1() const { return portOption1; }
    int32_t GetPortOption2() const { return portOption2; }
    int32_t GetCyclePhase() const { return cyclePhase; }
    int32_t GetCycleCount() const { return cycleCount; }
    int32_t GetRepeatCount() const { return repeatCount; }
    int32_t GetRepeatTarget() const { return repeatTarget; }
    int32_t GetTotalCycles() const { return totalCycles; }
    void SetTotalCycles(int32_t cycles)
    {
        totalCycles = cycles;
        clockCheckCycle = cycles; // paced readings look at the next step
    }
    int64_t GetTickReference() const { return tickReference; }
    int64_t GetLastCounterReading() const { return lastCounterReading; }
    // A stack cell: c = -1..256 around the stack area at bank bankCount - 1.
    int32_t GetStackCell(int32_t c) const { return bankedRam[StackIndex(c)]; }

private:
    struct DecodeTable;
    static const DecodeTable& Decoder();

    bool IsKrt2480() const { return krt2480Body; }

    // The bits of the attention word are described in AttentionWord.h.

    // True when an attention word holds nothing but the held keys' group
    // (the top bit, shifted out), which the run loop follows by itself.
    static KRT_ALWAYS_INLINE bool NothingPendingIn(uint32_t attention)
    {
        return (attention << 1) == 0;
    }
    // The attention bits that a drive step looks at: all but the run loop's
    // groups.
    uint32_t DriveAttention() const { return registers.Attention() & ~WatchedInput::RunLoopGroups; }
    void SetCyclePhase(int32_t phase)
    {
        cyclePhase = phase;
        registers.SetAttention(CpuReason::kSecondCycle, phase != 1);
    }
    // Keeps CpuReason::kRepeating in step with the repeat state.
    void NoteRepeatState()
    {
        registers.SetAttention(CpuReason::kRepeating, (repeatCount | repeatTarget) != 0);
    }

    template <bool kBreakpoints>
    int64_t RunSteady(int64_t count, int32_t& stop, const uint64_t* breakpoints, bool keysHeld);
    // The executor's own path: the same operations as Drive()'s.
    int32_t DriveWithClockCheck();
    int32_t DriveByRunState();
    // The step after a two-cycle instruction's first one, in the steady
    // state.
    KRT_ALWAYS_INLINE int32_t FinishSecondCycle()
    {
        if (cyclePhase + 1 <= cycleCount) {
            ++cyclePhase;
            return NothingCompleted;
        }
        totalCycles = int32_t(uint32_t(totalCycles) + uint32_t(cycleCount));
        cyclePhase = 1;
        registers.SetAttention(CpuReason::kSecondCycle, false);
        return Completed;
    }
    // Paced readings have used up their budget of machine cycles (the cycle
    // counter moves at every instruction anyway, a step counter would be
    // one more store per step).
    KRT_ALWAYS_INLINE bool PacedClockCheckDue() const
    {
        return int32_t(uint32_t(totalCycles) - uint32_t(clockCheckCycle)) >= 0;
    }
    inline int32_t RunMachineCycle();
    int32_t RunMachineCycleApart();
    inline int32_t RunLaterCycle();
    // The steady state's drive step: the fetch and the first cycle of the
    // instruction by its own runner (the interrupt gate is closed, no
    // repetition runs).
    KRT_ALWAYS_INLINE int32_t RunSteadyInstruction()
    {
        const int32_t pc = registers.GetPC();
        const uint16_t w = ReadProgramWord(pc);
        return kRunners[runnerOfWord[w]](*this, w, pc);
    }
    // A runner executes one instruction (op fixed) with everything its
    // first machine cycle does: cycles, advance, strobe output, completion.
    // Only the steady path runs them, never while a repetition is under way.
    // An instruction with a data address r in its low byte has one runner
    // per kind of address, which the compiler knows inside it, so that the
    // runner goes straight to RAM, to a plain register or to its indirect
    // register's own case.
    enum OperandClass : int32_t {
        kAnyOperand,    // no r operand (or not known)
        kBankedOperand, // 0x80..0xFF: RAM of the bank in BSR0
        kCommonOperand, // 0x40..0x7F: common RAM
        kIndf0Operand,  // INDF0
        kIndf1Operand,  // INDF1
        kIndf2Operand,  // INDF2
        kOtherRegister, // any other register 0x00..0x3F
        kOperandClasses
    };
    static constexpr bool HasOperandR(krt2480::Op op);
    static int32_t OperandClassOf(uint16_t w);
    using InstructionRunner = int32_t (*)(CCpu& cpu, uint16_t w, int32_t pc);
    template <krt2480::Op op, int32_t operandClass>
    static int32_t RunFirstCycle(CCpu& cpu, uint16_t w, int32_t pc);
    static constexpr size_t kRunnerCount = (size_t(krt2480::Op::Count) + 1) * kOperandClasses;
    template <size_t index> static constexpr InstructionRunner RunnerAt();
    static const std::array<InstructionRunner, kRunnerCount> kRunners;
    // The runners are made in four units of their own (CCpuRunners0.cpp ..
    // CCpuRunners3.cpp), which compile in parallel: unit u holds the table's
    // indices from u x kRunnersPerUnit on.
    static constexpr size_t kRunnerUnits = 4;
    static constexpr size_t kRunnersPerUnit = (kRunnerCount + kRunnerUnits - 1) / kRunnerUnits;
    using RunnerUnit = std::array<InstructionRunner, kRunnersPerUnit>;
    template <size_t first, size_t... Offsets>
    static constexpr RunnerUnit MakeRunnerUnit(std::index_sequence<Offsets...>);
    static const RunnerUnit kRunnerUnit0, kRunnerUnit1, kRunnerUnit2, kRunnerUnit3;
    static std::array<InstructionRunner, kRunnerCount> JoinRunnerUnits();
    // cycles: the instruction's cycleCount, just set.
    inline int32_t CompleteFirstCycle(int32_t cycles);
    // The work after an instruction that wrote an input of the strobe
    // output or a timer's enable (the groups kFollowedWrites), then
    // CompleteFirstCycle.
    static constexpr uint32_t kFollowedWrites = WatchedInput::Strobe | WatchedInput::TimerStart;
    int32_t FollowWritesThenComplete(int32_t cycles);
    inline void FollowWrites();
    // Starts the timers whose start the register file latched
    // (CSFRRam::TimerStart), before any of them counts or is read.
    void StartTimers();
    // f(timer) for timer 0, 1 and 2 in turn (CTimer<n>::kNumber says which).
    template <typename F> void ForEachTimer(F&& f)
    {
        f(timer0);
        f(timer1);
        f(timer2);
    }
    void StartTimersIfDue()
    {
        if (registers.ChangedInputs() & WatchedInput::TimerStart)
            StartTimers();
    }
    inline int32_t Execute();
    inline int32_t ExecuteOnKrt2480();
    inline void StrobeOutput();
    inline void WriteStrobeLines();
    bool ReadTickClock();
    // The clock reading a rest leaves behind, as ReadTickClock records one.
    void NoteRestReading(int64_t reading);
    void AdaptClockCheckInterval(int64_t sinceLastReading);
    // AdvancePC with the program counter already known.
    KRT_ALWAYS_INLINE void AdvancePCFrom(int32_t pc, int32_t n)
    {
        if ((repeatCount | repeatTarget) != 0) {
            AdvanceUnderRepeat(pc, n);
            return;
        }
        registers.SetPC((pc + n) & 0x1FFFF);
    }
    void AdvanceUnderRepeat(int32_t pc, int32_t n);

    // Data address space without the body check (the executor's path).
    inline int32_t ReadData(int32_t address);
    inline void WriteData(int32_t address, int32_t value);
    int32_t PeekData(int32_t address) const;

    // Inline in the executors, so that a known indirect register goes
    // straight to its own case.
    inline int32_t ReadWithSideEffect(int32_t a);
    inline void WriteWithSideEffect(int32_t a, int32_t v);
    int32_t ReadLcdData();
    void WriteLcdData(int32_t v);
    void WriteLcdControl(int32_t v);
    void WritePullUpsA(int32_t v);
    // The cell an indirect register reaches (a target below 0x40 is the
    // register itself: no second indirection).
    inline int32_t ReadTarget(int32_t target, int32_t bank) const;
    inline void WriteTarget(int32_t target, int32_t bank, int32_t v);
    inline void StepFsr0();
    inline void StepLinearPointer(int32_t fsr, int32_t bsr, int32_t enableBit, int32_t upBit);
    inline void StepLcdColumn();
    inline void StoreStackLowByte(int32_t cell, int32_t value);

    // Data addresses 0x40..0x7F; the mask keeps any other address in bounds.
    static int32_t CommonIndex(int32_t address) { return (address - 0x40) & (kCommonRamCells - 1); }
    static int32_t BankedIndex(int32_t bank, int32_t address)
    {
        return (bank * kBankSize + address - 0x80) & (kBankedCells - 1);
    }
    int32_t StackIndex(int32_t c) const
    {
        return ((bankCount - 1) * kBankSize + c) & (kBankedCells - 1);
    }

    // Operand reads of the instruction set.
    inline int32_t ReadModify(int32_t r);

    inline int32_t ReadLinear(int32_t r);
    // Only TABPTRL, PCL, FSR1 and FSR2 have a high byte to carry into.
    static bool HasHighByte(int32_t r)
    {
        constexpr uint32_t kPairs =
            1u << Reg::TABPTRL | 1u << Reg::PCL | 1u << Reg::FSR1 | 1u << Reg::FSR2;
        return r < 32 && ((kPairs >> r) & 1) != 0;
    }
    void CarryIntoHighByte(int32_t r)
    {
        if (HasHighByte(r))
            AddCarryToHighByte(r);
    }
    void BorrowFromHighByte(int32_t r)
    {
        if (HasHighByte(r))
            SubBorrowFromHighByte(r);
    }

    // The executors of the instructions, one per krt2480::Op: CCpu::Op<name>
    // (declared at the end of the class). w is the instruction word, w2 the
    // word after it, pc the instruction's address. Every instruction of flow
    // Advance has already moved past itself.
    using Executor = void (CCpu::*)(uint16_t w, uint16_t w2, int32_t pc);
    static constexpr size_t kOpCount = size_t(krt2480::Op::Count);
    // Every executor in Op order, made from the same list (Unknown has
    // none: the decoder stops before it). Constant, so that a runner calls
    // its executor directly; kExecutors is the table the executor's path
    // calls through.
    static constexpr std::array<Executor, kOpCount> Executors();
    static const std::array<Executor, kOpCount> kExecutors;
    inline void Dispatch(krt2480::Op op, uint16_t w, uint16_t w2, int32_t pc);
    static int32_t Bit(uint16_t w) { return 1 << krt2480::FieldB(w); }

    // The arithmetic and logic instructions differ only in their operation,
    // where its operand comes from and where the result goes; each of those
    // is written once (cpu/CCpuExecutors.h).
    enum class AluOp : int32_t {
        Add,
        AddWithCarry,
        Increment,
        Subtract,
        SubtractWithBorrow,
        Decrement,
        DecimalAddWithCarry,
        DecimalSubtractWithBorrow
    };
    enum class LogicOp : int32_t { Or, And, Xor, Complement };
    // The operand of a result to ACC: r read as data, or the literal k.
    enum class Source : int32_t { R, K };
    template <Source source> inline int32_t SourceOperand(uint16_t w);
    template <AluOp op, bool intoAcc> inline int32_t Calculate(int32_t v);
    static constexpr int32_t FlagsOf(AluOp op);
    template <AluOp op, Source source> inline void CalculateIntoAcc(uint16_t w);
    template <AluOp op> inline void CalculateIntoR(uint16_t w);
    template <LogicOp op> inline int32_t Combine(int32_t v);
    template <LogicOp op, Source source> inline void CombineIntoAcc(uint16_t w);
    template <LogicOp op> inline void CombineIntoR(uint16_t w);

    void CheckInterrupts();
    // The interrupt check before the fetch, made only while the gate is
    // open: it is closed exactly when the check would enter nothing, and
    // reassessed after any write of its inputs.
    KRT_ALWAYS_INLINE void CheckInterruptsIfGateOpen()
    {
        if (registers.ChangedInputs() & WatchedInput::Interrupt)
            ReassessInterruptGate();
        if (registers.Attention() & CpuReason::kInterruptGateOpen)
            CheckInterrupts();
    }
    void ReassessInterruptGate();
    bool InterruptWouldBeEntered() const;
    void EnterLowPower();
    inline void ConditionalJump(uint16_t w2, bool taken);
    inline void TableRead(int32_t r, int32_t address);
    inline void TableReadAndStep(int32_t r, int32_t step);
    // Push and Pop as the calls, returns and interrupt entries use them.
    inline void PushAddress(int32_t value);
    inline int32_t PopAddress();
    void SetFlags(int32_t mask) { registers.SetStatusFlags(mask, alu.StatusBits()); }
    // The same with the flags taken from the ALU before the result was
    // written back (the write does not touch the ALU).
    void SetFlagBits(int32_t mask, int32_t bits) { registers.SetStatusFlags(mask, bits); }
    void SetZero(int32_t value) { registers.SetStatusFlags(1 << StatusBit::Z, value ? 0 : 4); }
    void SetCarry(int32_t c) { registers.SetStatusFlags(1, c & 1); }
    int32_t Carry() const { return registers.GetCFlag(); }
    int32_t Acc() const { return registers.GetACC(); }
    void SetAcc(int32_t v) { registers.SetACC(v); }
    int32_t TablePointer() const
    {
        return registers.GetTABPTRH() << 16 | registers.GetTABPTRM() << 8 | registers.GetTABPTRL();
    }
    void ResumeFromWakeup() { SetRunState(registers.GetMS0() ? RunMain : RunSub); }

    // Data addresses 0x00..0x3F with side effects: the indirect registers
    // and LCDDATA on both reads and writes, LCDCON and PAPU on writes.
    static constexpr uint64_t kSideEffectReads =
        (uint64_t(1) << Reg::INDF0) | (uint64_t(1) << Reg::INDF1) | (uint64_t(1) << Reg::LCDDATA) |
        (uint64_t(1) << Reg::INDF2);
    static constexpr uint64_t kSideEffectWrites =
        kSideEffectReads | (uint64_t(1) << Reg::LCDCON) | (uint64_t(1) << Reg::PAPU);
    // Reads that go the long way: those with side effects, and the program
    // counter's registers, which the register file keeps in one word.
    static constexpr uint64_t kLongWayReads = kSideEffectReads | (uint64_t(1) << Reg::PCL) |
                                              (uint64_t(1) << Reg::PCM) | (uint64_t(1) << Reg::PCH);

    int32_t cyclePhase = 1;
    int32_t cycleCount = 1;
    int32_t repeatCount = 0;
    int32_t repeatTarget = 0;
    uint8_t sfrCount = 0;
    CAlu alu;
    std::atomic<int32_t> runState{0};
    int32_t bodyFamily = kNoBodyFamily;
    int32_t commonRamSize = 0;
    BodyName bodyName;
    int32_t subBody = kUnknownSubBody;
    int32_t bankCount = 0;
    int32_t bodyParam = 0;
    CKeyStatus keyStatus;
    CTimer0 timer0;
    CTimer1 timer1;
    CTimer2 timer2;
    CSFRRam registers;
    CLCDRam lcdRam;
    int32_t totalCycles = 0;
    uint32_t interruptEntries = 0;
    int32_t lastEntryAddress = 0;
    int32_t portOption1 = 0;
    int32_t portOption2 = 0;
    CSystemClock systemClock;

    // Host time of the peripheral tick.
    int64_t tickReference = 0;
    int64_t lastCounterReading = 0;
    int64_t counterFrequency = 0;
    int64_t tickThreshold = 0;      // counter counts in 30 microseconds, rounded up
    int64_t clockCheckSpacing = 0;  // counter counts wanted between readings
    int64_t restMargin = 0;         // kRestMarginMicroseconds in counter counts
    int64_t minRest = 0;            // kMinRestMicroseconds in counter counts
    int32_t clockCheckInterval = 1; // drive steps between readings
    int32_t clockCheckCountdown = 1;
    int32_t clockCheckCycle = 0; // totalCycles at which the next paced reading is due
    bool hostPaced = false;      // the interval adapts (host clock)
    bool krt2480Body = false;
    const DecodeTable* decoder;
    const uint16_t* runnerOfWord; // the decoder's runner index of every first word

    // True while every word of program memory is 0, as constructed and as
    // Initialize leaves it, so that Initialize has nothing to clear; only
    // LoadProgram writes program memory.
    bool programMemoryClear = true;

    // The memories come last, away from the small state that the engine
    // touches at every step.
    int32_t commonRam[kCommonRamCells] = {};
    int32_t bankedRam[kBankedCells] = {};
    uint16_t programMemory[kProgramWords] = {};

    // The executors, declared from the instruction list (defined in
    // cpu/CCpuExecutors.h by kind of instruction).
#define KRT2480_INSTRUCTION(name, ...) inline void Op##name(uint16_t w, uint16_t w2, int32_t pc);
#include <Krt2480Instructions.inc>
#undef KRT2480_INSTRUCTION
};
