#include "CIce.h"

#include "DebugLog.h"
#include "QWorkerThread.h"
#include "SanitizerAnnotations.h"
#include "debug/CDebugger.h"

#include <algorithm>

namespace {

constexpr char kLogSource[] = "emulator/CIce.cpp";

// The worker thread object of the one machine of the process.
QWorkerThread* processWorker = nullptr;

// Display controller lines on PORTD.
constexpr int32_t kReadStrobe = 0;     // 0 = read cycle
constexpr int32_t kChipSelect = 4;     // 0 = selected
constexpr int32_t kRegisterSelect = 6; // 0 = command or status, 1 = display data
constexpr int32_t kWriteStrobe = 7;    // 0 = write cycle
// The status byte's busy flag on the data bus.
constexpr int32_t kStatusBusyBit = 4;

// The KRT2480's reset register writes, in the order in which their side
// effects (port and pull-up recalculation, bank bounds, pointer bit 7) must
// happen. SYSCON follows them.
constexpr int32_t kResetWrites[][2] = {
    {Reg::FSR0, 0x00},    {Reg::BSR0, 0x00},   {Reg::STKPTR, 0x00},  {Reg::BSR1, 0x00},
    {Reg::FSR1, 0x80},    {Reg::FSR2, 0x80},   {Reg::TABPTRL, 0x00}, {Reg::TABPTRM, 0x00},
    {Reg::TABPTRH, 0x00}, {Reg::STATUS, 0xC0}, {Reg::PTRCON, 0xF0},  {Reg::PORTA, 0xFF},
    {Reg::PAPU, 0x00},    {Reg::PADC, 0xFF},   {Reg::PORTB, 0xFF},   {Reg::PBPU, 0x00},
    {Reg::PBDC, 0xFF},    {Reg::PORTC, 0xFF},  {Reg::PCPU, 0x00},    {Reg::PCDC, 0xFF},
    {Reg::KEYCON, 0x00},  {Reg::PAWAKE, 0x00}, {Reg::LCDCOL, 0x00},  {Reg::T0CON, 0x00},
    {Reg::T1CON, 0x00},   {Reg::MWTCON, 0x00}, {Reg::PAIF, 0x00},    {Reg::PAXIE, 0x00},
    {Reg::INTFLAG, 0x00}, {Reg::PDECON, 0x33},
};
// SYSCON after the reset: MS0 from bit 9 of program word 12.
constexpr int32_t kResetSyscon = 0x10;
constexpr int32_t kClockSelectWord = 12;
constexpr int32_t kClockSelectBit = 9;

// The download zeroes these program words of the image.
constexpr int32_t kClearedWordsFirst = 12;
constexpr int32_t kClearedWordsEnd = 20;

} // namespace

std::atomic<bool> CIce::loopActive{false};

CIce::CIce()
{
    worker = new QWorkerThread;
    processWorker = worker;
}

CIce::~CIce()
{
    // The loop must not run on a container that is going away.
    EndRunning();
    WaitForLoopEnd();
    if (processWorker == worker)
        processWorker = nullptr;
    {
        // The finished thread last touched the thread object's bookkeeping
        // under Qt's own lock, which the thread sanitizer cannot see.
        sanitizer::UncheckedScope unchecked;
        delete worker;
    }
    worker = nullptr;
}

QWorkerThread* CIce::WorkerThread()
{
    return processWorker;
}

// ---------------------------------------------------------------------------
// Configuration, download, reset
// ---------------------------------------------------------------------------

void CIce::SetBody(BodyName name, int32_t banks, int32_t secondBanks, int32_t columns)
{
    bodyName = name;
    bankCount = banks;
    secondBankCount = secondBanks;
    lcdColumns = columns;
}

int32_t CIce::Initialize()
{
    initialized.store(1, std::memory_order_release);
    EndRunning();
    // A pass still under way must not see the CPU configured under it.
    WaitForLoopEnd();
    cpu.Initialize(bankCount, secondBankCount, bodyFamily, bodyName, 0, 0, 0);
    return 1;
}

int32_t CIce::DownLoadCode(uint16_t* words, int32_t count)
{
    if (words)
        for (int32_t k = kClearedWordsFirst; k < kClearedWordsEnd && k < count; ++k)
            words[k] = 0;
    cpu.LoadProgram(words, 0, count);
    return 1;
}

void CIce::Reset()
{
    if (cpu.GetBodyFamily() != kBodyFamilyKrt || cpu.GetSubBody() != 0)
        return;
    lcd = LcdControllerState{};
    ResetCpu(cpu);
}

void CIce::ResetCpu(CCpu& cpu)
{
    if (cpu.GetBodyFamily() != kBodyFamilyKrt || cpu.GetSubBody() != 0)
        return;
    CSFRRam& registers = cpu.Registers();
    cpu.LCDRam().Clear();
    registers.SetPC(0);
    for (const auto& write : kResetWrites)
        registers.SetRegister(write[0], write[1]);
    const int32_t word = cpu.ReadProgramWord(kClockSelectWord);
    registers.SetRegister(Reg::SYSCON, kResetSyscon | ((word >> kClockSelectBit) & 1));
    cpu.KeyStatus().ClearKeys();
}

void CIce::SyncRunState()
{
    cpu.SetRunState(cpu.Registers().GetMS0() ? CCpu::RunMain : CCpu::RunSub);
}

// ---------------------------------------------------------------------------
// Run loop
// ---------------------------------------------------------------------------

int32_t CIce::Run()
{
    KV9_DEBUG_FROM(kLogSource) << "Run Test";
    wakeEvent.Create();
    if (running.load(std::memory_order_acquire) == 1)
        return 1;
    // A loop asked to stop may still be finishing its pass; the thread can
    // be started again only once it has.
    WaitForLoopEnd();
    cpu.SetTotalCycles(0);
    debugStopped.store(false, std::memory_order_release);
    running.store(1, std::memory_order_release);
    if (callerDriven)
        return 1;
    StartWorker();
    return 1;
}

void CIce::StartWorker()
{
    // Active before the thread starts, so that a loop which ends at once is
    // never reported active afterwards.
    loopActive.store(true, std::memory_order_release);
    if (worker) {
        worker->SetCallback(&CIce::MachineLoop, this);
        sanitizer::Release(this);
        worker->start();
    }
}

bool CIce::PauseLoop()
{
    if (callerDriven || running.load(std::memory_order_acquire) != 1 || IsLoopFinished()) {
        WaitForLoopEnd();
        return false;
    }
    running.store(0, std::memory_order_release);
    SetICEEvent(); // a loop that rests wakes to see it
    WaitForLoopEnd();
    return true;
}

void CIce::ResumeLoop()
{
    debugStopped.store(false, std::memory_order_release);
    running.store(1, std::memory_order_release);
    StartWorker();
}

void CIce::Stop()
{
    initialized.store(0, std::memory_order_release);
    EndRunning();
    wakeEvent.Signal();
    wakeEvent.Close();
}

bool CIce::WaitForLoopEnd()
{
    if (!worker)
        return true;
    if (running.load(std::memory_order_acquire) == 1 && !IsLoopFinished())
        return false;
    worker->wait();
    // Everything the loop did is visible from here on.
    sanitizer::Acquire(this);
    return true;
}

int32_t CIce::MachineLoop(void* container)
{
    CIce* ice = static_cast<CIce*>(container);
    sanitizer::Acquire(ice);
    if (ice->running.load(std::memory_order_acquire) == 1) {
        // One writer: a plain load and store, no locked add per pass; the
        // count is published at least every kSteadyPassBatch passes.
        int64_t passes = ice->loopPasses.load(std::memory_order_relaxed);
        bool halted = false;
        if (ice->debugger && ice->debugger->IsActive()) {
            bool stopped = false;
            while (!halted && !stopped && ice->running.load(std::memory_order_relaxed) == 1) {
                passes += ice->RunDebuggedPasses(kSteadyPassBatch, halted, stopped);
                ice->loopPasses.store(passes, std::memory_order_relaxed);
                if (!halted && !stopped && !ice->cpu.IsExecuting())
                    ice->RestWhileTheCpuRests();
            }
            if (stopped)
                ice->EndWithDebugStop();
        }
        while (!halted && ice->running.load(std::memory_order_relaxed) == 1) {
            const int64_t steady = ice->RunSteadyPasses(kSteadyPassBatch, halted);
            passes += steady;
            if (halted)
                break;
            if (steady == 0) {
                if (ice->Pass() == 0)
                    break;
                ++passes;
                if (!ice->cpu.IsExecuting()) {
                    ice->loopPasses.store(passes, std::memory_order_relaxed);
                    ice->RestWhileTheCpuRests();
                }
            }
            ice->loopPasses.store(passes, std::memory_order_relaxed);
        }
        ice->loopPasses.store(passes, std::memory_order_relaxed);
    }
    sanitizer::Release(ice);
    loopActive.store(false, std::memory_order_release);
    return 0;
}

int64_t CIce::RunDebuggedPasses(int64_t limit, bool& halted, bool& stopped)
{
    int64_t done = 0;
    while (done < limit && !halted && !stopped) {
        // Only breakpoints set: the steady passes look them up themselves.
        // A machine that stopped at one goes on with its instruction first.
        if (debugger->HasOnlyBreakpoints() && !debugger->IsResuming()) {
            done += RunSteadyPasses(limit - done, halted, debugger->BreakpointBits());
            if (halted || done == limit || running.load(std::memory_order_relaxed) != 1)
                break;
        }
        if (debugger->StopBeforePass(*this)) {
            stopped = true;
            break;
        }
        const bool ran = Pass() != 0;
        done += ran;
        stopped = debugger->AfterPass(*this, ran);
        if (!ran) {
            halted = !stopped;
            break;
        }
        // The caller may rest now.
        if (!cpu.IsExecuting() || running.load(std::memory_order_relaxed) != 1)
            break;
    }
    return done;
}

void CIce::RestWhileTheCpuRests()
{
    // Read before the keys are looked at: a posting after it ends the rest
    // (KeepResting), one before it is seen by IsAtRest.
    const uint32_t postings = cpu.KeyStatus().Postings();
    if (!IsRestAllowed() || !IsLcdBusAtRest())
        return;
    int64_t deadline = 0;
    int64_t ticks = 0;
    if (!cpu.RestDeadline(deadline, ticks) || !cpu.KeyStatus().IsAtRest())
        return;
    restPostings = postings;
    const bool rested = rest.Until(deadline, &CIce::KeepResting, this);
    resting.store(false, std::memory_order_relaxed);
    if (rested)
        cpu.CatchUpRest(ticks);
}

bool CIce::KeepResting(void* container)
{
    CIce* ice = static_cast<CIce*>(container);
    if (ice->running.load(std::memory_order_acquire) != 1 || !ice->IsRestAllowed() ||
        ice->cpu.KeyStatus().Postings() != ice->restPostings)
        return false;
    ice->restCount.store(ice->restCount.load(std::memory_order_relaxed) + 1,
                         std::memory_order_relaxed);
    ice->resting.store(true, std::memory_order_release);
    return true;
}

int64_t CIce::SkipRestingPasses(int64_t limit, int64_t passNs)
{
    if (!IsRestAllowed() || running.load(std::memory_order_relaxed) != 1 || !IsLcdBusAtRest() ||
        !cpu.KeyStatus().IsAtRest())
        return 0;
    const int64_t passes = cpu.SkipRestingSteps(limit, passNs);
    if (passes == 0)
        return 0;
    // What the passes' own steps leave: the bus cycle takes the report of
    // changed bus lines, and an idle pass's clock select takes its report
    // (it changes nothing while the CPU is idle).
    CSFRRam& registers = cpu.Registers();
    registers.TakeChangedInputs(WatchedInput::DisplayBus);
    if (cpu.GetRunState() == CCpu::Idle)
        registers.TakeChangedInputs(WatchedInput::ClockSelect);
    HostClock::AdvanceVirtual(passes * passNs);
    return passes;
}

int32_t CIce::TestWakeup()
{
    // The pass waits for nothing: one wake-up test.
    if (cpu.WakeupFromPorta())
        SyncRunState();
    return 1;
}

int64_t CIce::RunPasses(int64_t passes)
{
    if (!IsLoopFinished())
        return -1;
    WaitForLoopEnd();
    running.store(1, std::memory_order_release);
    int64_t done = 0;
    if (debugger && debugger->IsActive()) {
        debugStopped.store(false, std::memory_order_release);
        bool halted = false, stopped = false;
        while (done < passes && !halted && !stopped)
            done += RunDebuggedPasses(passes - done, halted, stopped);
        if (stopped)
            EndWithDebugStop();
        else if (!halted)
            running.store(0, std::memory_order_release);
        return done; // halted: running stays 1, as after the loop
    }
    while (done < passes) {
        bool halted = false;
        done += RunSteadyPasses(passes - done, halted);
        if (halted)
            return done; // halted: running stays 1, as after the loop
        if (done == passes)
            break;
        if (Pass() == 0)
            return done;
        ++done;
    }
    running.store(0, std::memory_order_release);
    return done;
}

// ---------------------------------------------------------------------------
// Display controller
// ---------------------------------------------------------------------------

void CIce::GetLCDPage(int32_t page, int32_t* out) const
{
    if (!out)
        return;
    cpu.LCDRam().ReadPage(page, out);
    if (cpu.GetRunState() == CCpu::Sleeping && cpu.Registers().GetMS1() == 0)
        std::fill(out, out + CLCDRam::kColumns, 0);
}

void CIce::LCDCommand(int32_t c)
{
    // A change of what the display shows is noted after it is made.
    if ((c & 0xFE) == 0xAE) {
        const bool changed = lcd.displayOn != (c & 1);
        lcd.displayOn = c & 1;
        if (changed)
            cpu.LCDRam().NoteChange();
    } else if ((c & 0xC0) == 0x40) {
        const bool changed = lcd.startLine != (c & 0x3F);
        lcd.startLine = c & 0x3F;
        if (changed)
            cpu.LCDRam().NoteChange();
    } else if ((c & 0xF0) == 0xB0) {
        lcd.page = c & 0x0F;
        lcd.dummyReadDone = 0;
    } else if ((c & 0xF0) == 0x10) {
        lcd.column = ((c & 0x0F) << 4) | (lcd.column & 0x0F);
        lcd.dummyReadDone = 0;
    } else if ((c & 0xF0) == 0x00) {
        lcd.column = (lcd.column & 0xF0) | (c & 0x0F);
        lcd.dummyReadDone = 0;
    } else if (c == 0xE0) {
        lcd.savedColumn = lcd.column;
        lcd.readModifyWrite = 1;
        lcd.dummyReadDone = 0;
    } else if (c == 0xEE) {
        lcd.readModifyWrite = 0;
        lcd.column = lcd.savedColumn;
        lcd.dummyReadDone = 0;
    }
}

bool CIce::IsLcdBusAtRest() const
{
    const int32_t lines = cpu.Registers().GetRawRegister(Reg::PORTD);
    const bool deselected = (lines >> kChipSelect) & 1;
    const bool data = (lines >> kRegisterSelect) & 1;
    const bool writeHigh = (lines >> kWriteStrobe) & 1;
    const bool readHigh = (lines >> kReadStrobe) & 1;
    // The conditions under which LCDBusTransition leaves each state as it is.
    switch (lcd.busState) {
    case LcdNotSelected: return deselected;
    case LcdSelected: return !deselected && readHigh == writeHigh;
    case LcdCommandWrite: return !writeHigh;
    case LcdStatusRead:
    case LcdDataRead: return !readHigh;
    case LcdDataWrite: return !deselected && data && readHigh && !writeHigh;
    default: return true; // no transition at all
    }
}

void CIce::LCDBusTransition(int32_t lines)
{
    CSFRRam& registers = cpu.Registers();
    const bool deselected = (lines >> kChipSelect) & 1;
    const bool data = (lines >> kRegisterSelect) & 1;
    const bool writeHigh = (lines >> kWriteStrobe) & 1;
    const bool readHigh = (lines >> kReadStrobe) & 1;

    switch (lcd.busState) {
    case LcdNotSelected:
        if (!deselected)
            lcd.busState = LcdSelected;
        return;
    case LcdSelected:
        if (deselected) {
            lcd.busState = LcdNotSelected;
        } else if (data) {
            if (readHigh && !writeHigh) {
                lcd.busState = LcdDataWrite;
            } else if (writeHigh && !readHigh) {
                // The first read after an address command only fetches.
                if (lcd.dummyReadDone == 1) {
                    registers.SetPORTE(cpu.LCDRam().Read(lcd.page, lcd.column));
                    if (lcd.readModifyWrite != 1)
                        AdvanceColumn();
                }
                lcd.busState = LcdDataRead;
            }
        } else {
            if (readHigh && !writeHigh) {
                lcd.busState = LcdCommandWrite;
            } else if (!readHigh && writeHigh) {
                registers.SetRawBit(Reg::PORTE, kStatusBusyBit, 0);
                lcd.busState = LcdStatusRead;
            }
        }
        return;
    case LcdCommandWrite:
        if (writeHigh) {
            LCDCommand(registers.GetPORTE());
            lcd.busState = LcdSelected;
        }
        return;
    case LcdStatusRead:
        if (readHigh)
            lcd.busState = LcdSelected;
        return;
    case LcdDataWrite:
        if (deselected || !data || !readHigh) {
            lcd.busState = LcdSelected; // abandoned: nothing written
        } else if (writeHigh) {
            cpu.LCDRam().Write(lcd.page, lcd.column, registers.GetPORTE());
            AdvanceColumn();
            lcd.busState = LcdSelected;
        }
        return;
    case LcdDataRead:
        if (readHigh) {
            lcd.dummyReadDone = 1;
            lcd.busState = LcdSelected;
        }
        return;
    default: return;
    }
}
