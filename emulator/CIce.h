// The machine container: the emulated calculator as one object.
//
// It owns the CPU (which owns the register file, the memories, display RAM,
// the timers and the key status), the body configuration, the state of the
// display controller that sits on the CPU's PORTD/PORTE lines, and the run
// loop's controls. The controller configures it, initializes it, downloads
// the firmware, resets it and starts it; every one of those runs on the GUI
// thread while the machine loop is stopped.
//
// The machine loop runs on the worker thread. One pass takes a posted key
// release, lets the key status drive the held keys' lines, executes one
// instruction to completion (or makes one wake-up test while the CPU
// sleeps) and advances the display controller by one bus cycle.
//
// Stopping is cooperative: Stop clears the running flag and the loop ends at
// the end of its pass. WaitForLoopEnd then joins the worker thread; the GUI
// thread calls it before it saves RAM, initializes the machine again or
// destroys it, so no memory is touched or freed under a running loop.
//
// The machine rests while its CPU rests (CCpu::TicksAtRest) and nothing else
// is waiting: no release posted, the held keys' lines driven as they stay
// (CKeyStatus::IsAtRest), the display bus settled. The
// worker thread's loop then blocks until host time brings the tick that may
// wake the CPU, or until a key, ON, Stop or SetICEEvent ends the rest; a
// caller that runs the passes on the virtual clock does the resting passes
// at once (SkipRestingPasses). Either way the chip sees what the spinning
// loop would show it.
//
// There is one machine per process: the worker thread object and the
// loop-active flag are process-wide.
#pragma once

#include "StateAccess.h"

#include "BodyName.h"
#include "CCpu.h"
#include "CIceEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

class CDebugger;
class QWorkerThread;

class CIce
{
    friend struct machinestate::Access;

public:
    // The display controller's bus states.
    enum LcdBusState : int32_t {
        LcdNotSelected = 0,
        LcdSelected = 1,
        LcdCommandWrite = 16,
        LcdStatusRead = 17,
        LcdDataWrite = 32,
        LcdDataRead = 33,
    };
    // The display controller's state, as the bus cycles leave it.
    struct LcdControllerState
    {
        int32_t busState = LcdNotSelected;
        int32_t page = 0;
        int32_t column = 0;
        int32_t readModifyWrite = 0;
        int32_t savedColumn = 0;
        int32_t dummyReadDone = 0;
        int32_t displayOn = 0; // accepted, no effect on display RAM
        int32_t startLine = 0; // accepted, no effect on display RAM
    };

    CIce();
    ~CIce();

    CIce(const CIce&) = delete;
    CIce& operator=(const CIce&) = delete;

    // --- Configuration, download, reset (GUI thread, loop stopped) ----------

    // Takes the body name and sizes; they take effect at the next Initialize.
    void SetBody(BodyName name, int32_t bankCount, int32_t secondBankCount, int32_t lcdColumns);
    int32_t IsInitialized() const { return initialized.load(std::memory_order_acquire); }
    // Configures the CPU for the body: program memory, common RAM and the key
    // lists become empty. Waits for a loop that is still ending. Returns 1.
    int32_t Initialize();
    // Zeroes words 12..19 of the buffer as far as they lie below count, then
    // loads count words at program address 0. Returns 1.
    int32_t DownLoadCode(uint16_t* words, int32_t count);
    // The body's reset: display RAM and the display controller cleared, the
    // program counter 0, the reset register writes, the key lists emptied.
    void Reset();
    // The CPU's part of the reset (all but the display controller), also
    // for a CPU used without a container.
    static void ResetCpu(CCpu& cpu);
    int32_t GetCpuState() const { return cpu.GetRunState(); }
    // Run state 1 if MS0 is 1, else 2.
    void SyncRunState();

    // --- Run loop ----------------------------------------------------------

    // Starts the machine loop on the worker thread; a running machine gets
    // no second loop. Returns 1. A caller-driven machine is only marked
    // running: its caller runs the passes itself (Pass, RunPasses).
    int32_t Run();
    // A caller-driven machine never starts its worker thread, so a caller
    // that steps it pass by pass on a virtual clock sees the same passes on
    // every run (the headless runner). Set before the first Run.
    void SetCallerDriven(bool on) { callerDriven = on; }
    bool IsCallerDriven() const { return callerDriven; }
    // Passes the worker thread's loop has run since the container was made.
    int64_t LoopPasses() const { return loopPasses.load(std::memory_order_relaxed); }
    // Asks the loop to end at the end of its pass; does not wait.
    void Stop();
    // True when the machine loop is not active.
    static bool IsLoopFinished() { return !loopActive.load(std::memory_order_acquire); }
    // Signals the wake event if one exists, and ends a rest of the loop.
    void SetICEEvent()
    {
        wakeEvent.Signal();
        rest.Wake();
    }
    // Holds the worker loop between two passes, so that the GUI thread can
    // read the memories, and lets it go on where it stood. PauseLoop returns
    // true when it held a running worker loop: then ResumeLoop starts it
    // again. It returns false when no worker loop runs (caller-driven,
    // stopped or halted); the memories may be read all the same, and there
    // is nothing to resume.
    bool PauseLoop();
    void ResumeLoop();
    // Joins the worker thread once its loop has ended (after Stop, or after
    // the loop halted); returns at once when no loop was started. Never
    // waits on a loop that is still meant to run: then it returns false.
    bool WaitForLoopEnd();

    // The loop run by the worker thread; the argument is the container.
    static int32_t MachineLoop(void* container);
    // One execution step of a pass: one instruction to completion, or one
    // wake-up test while the CPU sleeps. 1 = continue, 0 = end the loop.
    int32_t Step()
    {
        if (running.load(std::memory_order_relaxed) != 1)
            return 0;
        if (!cpu.IsExecuting()) {
            const int32_t state = cpu.GetRunState();
            if (state == CCpu::Sleeping)
                return TestWakeup();
            // A CPU that was never configured has no run state and runs
            // nothing.
            if (state != CCpu::Idle)
                return 0;
        }
        for (;;) {
            const int32_t result = cpu.Drive();
            if (result == CCpu::Completed) {
                FollowClockSelect();
                return 1;
            }
            if (result == CCpu::UnknownInstruction)
                return 0;
        }
    }
    // One whole pass: key step, Step, bus cycle. 0 when the loop is to end.
    int32_t Pass()
    {
        cpu.KeyStatus().ServiceKeys();
        if (Step() == 0)
            return 0;
        LCDBusCycle();
        return 1;
    }
    // Passes that need nothing but their instruction, run back to back: the
    // keys quiet (none held, or the held keys' lines driven as they stay,
    // CKeyStatus::IsQuiet), the CPU steady (CCpu::IsSteady) and the display bus settled
    // with its lines unwritten. Each does what Pass() would do, without the
    // tests that cannot succeed; the clock select and the bus cycle run
    // after an instruction that gave them something to do. Stops after
    // `limit` passes or when a pass needs more; returns the passes run.
    // `halted` is set when an unknown instruction ended a pass (not
    // counted, as Pass() has it).
    //
    // The key work and `running` are looked at before every kPollPasses
    // passes rather than before each: both are posted by another thread at
    // a moment of its own, so seeing them a few hundred instructions (a
    // few microseconds) later is the same as their being posted that much
    // later. A caller that runs the passes itself (RunPasses) posts between
    // calls, so its runs see every posting exactly where they did.
    //
    // With `breakpoints` (a debugger's bits, CCpu::RunSteadyInstructionsToBreakpoint)
    // the passes also stop before an instruction at a breakpoint.
    KRT_ALWAYS_INLINE int64_t RunSteadyPasses(int64_t limit, bool& halted,
                                              const uint64_t* breakpoints = nullptr)
    {
        if (limit <= 0 || !IsLcdBusSettled())
            return 0;
        int64_t done = 0;
        const CKeyStatus& keyStatus = cpu.KeyStatus();
        while (done < limit && keyStatus.IsQuiet() &&
               running.load(std::memory_order_relaxed) == 1) {
            int32_t stop = CCpu::kRanAll;
            const int64_t batch = std::min(limit - done, kPollPasses);
            const bool keysHeld = keyStatus.HasWork();
            done += breakpoints
                        ? cpu.RunSteadyInstructionsToBreakpoint(batch, stop, breakpoints, keysHeld)
                        : cpu.RunSteadyInstructions(batch, stop, keysHeld);
            if (stop == CCpu::kRanAll)
                continue;
            if (stop == CCpu::kUnknownMet) {
                halted = true;
            } else if (stop == CCpu::kRunLoopWorkDue) {
                FollowClockSelect();
                LCDBusCycle();
                if (IsLcdBusSettled())
                    continue;
            }
            break;
        }
        return done;
    }
    // Runs at most `passes` passes of the machine loop on the calling thread
    // instead of the worker thread, for deterministic runs (the headless
    // runner, tests). Refused (returns -1) while the worker loop is active.
    // Returns the passes run: fewer when the machine halts on an unknown
    // instruction, which leaves it halted as the loop would.
    int64_t RunPasses(int64_t passes);

    // --- Debugger (GUI thread, loop stopped or paused) ---------------------

    // The debugger the loop asks while anything is set in it (null: none).
    // Whether it is asked is decided when a loop starts (Run, ResumeLoop,
    // RunPasses): with nothing set the loop is the plain one.
    void SetDebugger(CDebugger* d) { debugger = d; }
    CDebugger* Debugger() const { return debugger; }
    // True from the debugger's stop of the loop (the loop has then ended,
    // running 0) until the loop runs again; the stop is the debugger's
    // LastStop.
    bool IsDebugStopped() const { return debugStopped.load(std::memory_order_acquire); }

    // --- Rest ----------------------------------------------------------------

    // Whether the machine rests while its CPU does (default on); off, the
    // loop spins through the rest and every pass runs. Any thread, at any
    // time: a rest under way ends.
    void AllowRest(bool on)
    {
        restAllowed.store(on, std::memory_order_relaxed);
        rest.Wake();
    }
    bool IsRestAllowed() const { return restAllowed.load(std::memory_order_relaxed); }
    // For a caller that runs the passes itself on the virtual clock, moving
    // the clock by passNs before each: at most `limit` passes of a resting
    // machine done at once, the clock moved by their time. Stops before the
    // pass that may wake the CPU; returns the passes done (0 when the
    // machine does not rest).
    int64_t SkipRestingPasses(int64_t limit, int64_t passNs);
    // True while the worker thread's loop rests; what it did before is then
    // visible to the reader, and it touches nothing until the rest ends.
    bool IsResting() const { return resting.load(std::memory_order_acquire); }
    // Rests the worker thread's loop has taken since the container was made.
    int64_t Rests() const { return restCount.load(std::memory_order_acquire); }

    // --- Keys and memory, forwarded (GUI thread) ----------------------------

    // Both end a rest of the loop, which then takes the key.
    void KeyDown(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister, int32_t strobeBit)
    {
        cpu.KeyStatus().KeyDown(scanRegister, scanBit, strobeRegister, strobeBit);
        rest.Wake();
    }
    void KeyUp(int32_t scanRegister, int32_t scanBit, int32_t strobeRegister, int32_t strobeBit)
    {
        cpu.KeyStatus().KeyUp(scanRegister, scanBit, strobeRegister, strobeBit);
        rest.Wake();
    }
    int32_t ReadDataRam(int32_t* cells, int32_t bank, int32_t offset, int32_t count) const
    {
        return cpu.ReadDataRam(cells, bank, offset, count);
    }
    int32_t WriteDataRam(const int32_t* cells, int32_t bank, int32_t offset, int32_t count)
    {
        return cpu.WriteDataRam(cells, bank, offset, count);
    }
    void SaveCommonRam(uint8_t* bytes, int32_t* countOut) const
    {
        cpu.SaveCommonRam(bytes, countOut);
    }
    void RestoreCommonRam(const uint8_t* bytes, int32_t* countOut)
    {
        cpu.RestoreCommonRam(bytes, countOut);
    }

    // --- Display controller ------------------------------------------------

    // A page of display RAM for the picture: zeros while the CPU sleeps with
    // MS1 0. Any thread; each cell is read whole.
    void GetLCDPage(int32_t page, int32_t* out) const;
    // Applies a command byte.
    void LCDCommand(int32_t command);
    // One step of the bus state machine from the PORTD/PORTE lines. Almost
    // every pass finds the controller between cycles with both strobes high,
    // or not selected, where a step changes nothing.
    void LCDBusCycle()
    {
        cpu.Registers().TakeChangedInputs(WatchedInput::DisplayBus);
        if (!IsLcdBusSettled())
            LCDBusTransition(cpu.Registers().GetRawRegister(Reg::PORTD));
    }
    // The bus rests: a cycle with the present lines changes nothing, and so
    // does every further one until PORTD is written (a cycle that changes
    // nothing has no other effect either).
    bool IsLcdBusSettled() const
    {
        const int32_t lines = cpu.Registers().GetRawRegister(Reg::PORTD);
        return (lcd.busState == LcdSelected && (lines & kLcdIdleMask) == kLcdIdleLines) ||
               (lcd.busState == LcdNotSelected && (lines & kLcdChipSelectLine));
    }
    // A cycle with the present lines changes nothing, in any bus state (the
    // settled states and those that wait for a strobe to rise): neither
    // does any further one until PORTD is written. The rest asks it.
    bool IsLcdBusAtRest() const;
    const LcdControllerState& LcdController() const { return lcd; }

    // --- Parts and state ---------------------------------------------------

    CCpu& Cpu() { return cpu; }
    const CCpu& Cpu() const { return cpu; }
    const BodyName& GetBodyName() const { return bodyName; }
    int32_t GetLcdColumns() const { return lcdColumns; }
    int32_t GetBodyFamily() const { return bodyFamily; }
    int32_t GetBankCount() const { return bankCount; }
    int32_t GetSecondBankCount() const { return secondBankCount; }
    int32_t IsRunning() const { return running.load(std::memory_order_acquire); }
    bool WakeEventExists() const { return wakeEvent.Exists(); }
    const CIceEvent& WakeEvent() const { return wakeEvent; }
    // The process-wide worker thread object (null while no container exists).
    static QWorkerThread* WorkerThread();

private:
    // PORTD: chip select (bit 4), write strobe (bit 7) and read strobe (bit 0),
    // all active low.
    // Steady passes between two publications of the loop's pass count.
    static constexpr int64_t kSteadyPassBatch = 4096;
    // Steady passes between two looks at the key work and `running`.
    static constexpr int64_t kPollPasses = 256;
    static constexpr int32_t kLcdChipSelectLine = 0x10;
    static constexpr int32_t kLcdIdleMask = 0x91;
    static constexpr int32_t kLcdIdleLines = 0x81; // selected, both strobes high

    // Starts the worker thread on the loop.
    void StartWorker();
    // Up to `limit` passes under the debugger: breakpoints stopped in the
    // steady passes, everything else asked pass by pass. `halted` as in
    // RunSteadyPasses; `stopped` when the debugger stops the machine. Ends
    // early after a pass that leaves the CPU not executing, so that the
    // caller may rest.
    int64_t RunDebuggedPasses(int64_t limit, bool& halted, bool& stopped);
    void EndWithDebugStop()
    {
        debugStopped.store(true, std::memory_order_release);
        running.store(0, std::memory_order_release);
    }
    // The worker thread's rest after a pass that left the CPU not executing.
    void RestWhileTheCpuRests();
    // Asked under the rest's lock: the rest goes on while the loop is meant
    // to run and no key has been posted since the keys were found at rest.
    static bool KeepResting(void* container);
    // running := 0, and a rest ends.
    void EndRunning()
    {
        running.store(0, std::memory_order_release);
        rest.Wake();
    }

    // The bus steps that can change something.
    void LCDBusTransition(int32_t lines);
    // The sleeping CPU's pass: 1 after one wake-up test.
    int32_t TestWakeup();
    // ApplyClockSelect, called only when it can change something: MS0 and
    // the run state can disagree only after a write of SYSCON or a change
    // of the run state, and both report it.
    void FollowClockSelect()
    {
        CSFRRam& registers = cpu.Registers();
        if (!(registers.ChangedInputs() & WatchedInput::ClockSelect))
            return;
        registers.TakeChangedInputs(WatchedInput::ClockSelect);
        cpu.ApplyClockSelect();
    }
    void AdvanceColumn()
    {
        if (++lcd.column == CLCDRam::kColumns) {
            lcd.column = 0;
            ++lcd.page;
        }
    }

    std::atomic<int32_t> initialized{0};
    BodyName bodyName;
    int32_t lcdColumns = 0;
    LcdControllerState lcd;
    CCpu cpu;
    CIceEvent wakeEvent;
    QWorkerThread* worker = nullptr; // owned; also the process-wide one
    int32_t bodyFamily = kBodyFamilyKrt;
    int32_t bankCount = 0;
    int32_t secondBankCount = 0;
    std::atomic<int32_t> running{0};
    bool callerDriven = false;
    std::atomic<int64_t> loopPasses{0}; // written by the worker thread only
    HostClock::Rest rest;
    std::atomic<bool> restAllowed{true};
    std::atomic<bool> resting{false};  // written by the worker thread only
    std::atomic<int64_t> restCount{0}; // written by the worker thread only
    uint32_t restPostings = 0;         // the worker thread's: the keys' postings at rest

    CDebugger* debugger = nullptr;
    std::atomic<bool> debugStopped{false};

    static std::atomic<bool> loopActive;
};
