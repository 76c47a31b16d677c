#include "HeadlessRunner.h"

#include <Assembler.h>
#include <CEmuCpu.h>
#include <CIce.h>
#include <Disassembler.h>
#include <HostClock.h>
#include <KeyTable.h>
#include <OutputFile.h>
#include <RegularFile.h>
#include <debug/CDebugger.h>
#include <snapshot/MachineState.h>
#include <state/CalcResult.h>

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace kv9run {

namespace {

// The virtual clock starts here on every run (0 would read as "no time yet").
constexpr int64_t kVirtualClockStart = 1000000;
constexpr int64_t kNsPerMs = 1000000;
// How often the host-clock run looks at the worker thread's machine.
constexpr int kHostPollMs = 1;
constexpr int32_t kProgramAddressMask = 0x1FFFF;

// Keeps the machine's diagnostic lines off standard error unless asked for.
void DropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg)
        return;
    qt_message_output(type, context, text); // not reached by the machine
}

class QuietLog
{
public:
    explicit QuietLog(bool quiet)
    {
        if (quiet)
            previous = qInstallMessageHandler(&DropDebugLines);
        installed = quiet;
    }
    ~QuietLog()
    {
        if (installed)
            qInstallMessageHandler(previous);
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

// Puts the virtual clock (or the host's) in place for one run and the host's
// clock back afterwards.
class ClockChoice
{
public:
    explicit ClockChoice(bool host)
    {
        if (host)
            HostClock::UseHostClock();
        else
            HostClock::UseVirtualClock(kVirtualClockStart);
    }
    ~ClockChoice() { HostClock::UseHostClock(); }
    ClockChoice(const ClockChoice&) = delete;
    ClockChoice& operator=(const ClockChoice&) = delete;
};

QJsonArray Cells(const int32_t* cells, int count)
{
    QJsonArray array;
    for (int k = 0; k < count; ++k)
        array.append(cells[k]);
    return array;
}

// The alternate cells of 0x25..0x3F are what the program sees while SYSCON's
// SFRBANK bit is set: select them for the reading and put the bit back.
// Only done once the machine has stopped.
QJsonArray AlternateCells(CSFRRam& registers)
{
    constexpr int32_t kSfrBankBit = 7;
    const int32_t selected = registers.GetRawBit(Reg::SYSCON, kSfrBankBit);
    registers.SetRawBit(Reg::SYSCON, kSfrBankBit, 1);
    QJsonArray array;
    for (int32_t k = 0; k < CSFRRam::kAlternateCount; ++k)
        array.append(registers.GetRegister(CSFRRam::kAlternateFirst + k));
    registers.SetRawBit(Reg::SYSCON, kSfrBankBit, selected);
    return array;
}

// One run of a key script on the machine.
class ScriptedRun
{
public:
    ScriptedRun(const RunOptions& options, QIODevice& err, QIODevice* trace,
                const QHash<int32_t, QByteArray>& labels)
        : options(options), err(err), trace(trace), labels(labels)
    {
    }

    // Breakpoints and watches on the started machine.
    void SetUpDebugger()
    {
        for (int32_t address : options.breakpoints)
            debugger.AddBreakpoint(address);
        for (const QString& text : options.watches) {
            CDebugger::Cell cell;
            if (CDebugger::ParseCell(text, &cell))
                debugger.AddWatchpoint(cell, CDebugger::kWatchWrite, Ice());
        }
    }

    // Puts a state file's machine in place of the started one: the pass
    // total and the halt go on from it, and on the virtual clock the clock
    // stands where it stood at the save. False, with the machine as it was,
    // when the state is refused.
    bool LoadState(const QByteArray& bytes, QString* problem)
    {
        CIce& ice = Ice();
        const bool paused = ice.PauseLoop();
        machinestate::SnapshotPtr state;
        const machinestate::Result parsed = machinestate::Parse(bytes, ice, &state);
        if (parsed.ok()) {
            if (!options.hostClock)
                HostClock::UseVirtualClock(machinestate::SavedClockReading(*state));
            machinestate::RunTotals totals;
            machinestate::Apply(*state, ice, &totals);
            passes = totals.passes;
            halted = totals.halted;
            resumeAt = Progress{totals.scriptStep, totals.scriptPart, totals.scriptLeft};
            loopPassesAtLoad = ice.LoopPasses();
        }
        if (paused)
            ice.ResumeLoop();
        *problem = parsed.problem;
        return parsed.ok();
    }

    // Starts the machine as the window does, on the image's bytes (null: the
    // built-in firmware); false when the image could not be downloaded.
    bool Start(const QByteArray* image)
    {
        if (image)
            emu = std::make_unique<CEmuCpu>(options.imagePath, *image, !options.hostClock);
        else
            emu = std::make_unique<CEmuCpu>(QString::fromLatin1(CEmuCpu::kBuiltInImagePath),
                                            !options.hostClock);
        if (emu->Machine())
            emu->Machine()->AllowRest(options.idleSkip);
        return emu->Machine() && emu->Machine()->IsRunning() == 1;
    }

    // With --resume: false, with the problem, when the loaded state holds
    // no script to go on with.
    bool CanResume(QString* problem) const
    {
        if (resumeAt.step < 0) {
            *problem = QStringLiteral("the state holds no key script to go on with (it was not "
                                      "saved by kv9run)");
            return false;
        }
        if (resumeAt.step > int32_t(options.script.size()) + 1) {
            *problem = QStringLiteral("the state's key script had more steps than this one");
            return false;
        }
        return true;
    }

    void Execute()
    {
        if (!options.hostClock) {
            ExecuteOnTheVirtualClock();
            return;
        }
        const size_t steps = options.script.size();
        for (size_t k = 0; k < steps && !ended; ++k) {
            const ScriptStep& step = options.script[k];
            if (step.kind == ScriptStep::Wait) {
                RunFor(step.waitMs);
                continue;
            }
            Click(step.keyCode);
            // Every key up for a while before the next step, as a finger lifts.
            if (k + 1 < steps && !ended)
                RunFor(options.gapMs);
        }
        if (!ended)
            RunFor(options.runMs);
        if (options.hostClock) {
            CheckHostMachine();
            emu->Machine()->Stop();
            emu->Machine()->WaitForLoopEnd();
            passes += emu->Machine()->LoopPasses() - loopPassesAtLoad;
            loopPassesAtLoad = emu->Machine()->LoopPasses();
        }
    }

    CEmuCpu& Emu() { return *emu; }
    // What a state file saved now records of the run.
    machinestate::RunTotals Totals() const
    {
        return machinestate::RunTotals{passes, halted, progress.step, progress.part, progress.left};
    }
    int64_t Passes() const { return passes; }
    bool Halted() const { return halted; }
    bool UnaskedHalt() const { return unaskedHalt; }
    bool StoppedAtBreakpoint() const { return atBreakpoint; }

private:
    CIce& Ice() { return *emu->Machine(); }

    // A click as on the window: ON restarts; another key is held for the
    // press time and released, unless the CPU sleeps.
    void Click(int code)
    {
        if (options.hostClock) {
            emu->ProcessBtnKey(code);
            if (code == keys::kOnKey)
                halted = false;
            CheckHostMachine();
            // The queue times the hold; this thread has no event loop, so
            // it plays the release itself when it is due.
            while (emu->KeysPending() && !ended) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kHostPollMs));
                emu->PlayClicks();
                CheckHostMachine();
            }
            return;
        }
        if (code == keys::kOnKey) {
            emu->ProcessBtnKey(code);
            halted = false;
            return;
        }
        if (Ice().GetCpuState() == CCpu::Sleeping)
            return;
        emu->PressKey(code);
        RunFor(CEmuCpu::kKeyPressMs);
        emu->ReleaseKey(code);
    }

    // --- Virtual clock: the script as parts of steps ------------------------
    //
    // Step k of the script (k = its size: the run after the keys); a click
    // has three parts: 0 the press (or ON, or nothing while the CPU
    // sleeps), 1 the key held, 2 the gap after it; a wait and the run after
    // the keys have part 1. Where a limit stops the run, the step, the part
    // and the passes left in it are the run's progress, which a state file
    // keeps and --resume goes on from.

    void ExecuteOnTheVirtualClock()
    {
        const int32_t steps = int32_t(options.script.size());
        int32_t k = 0, part = 0;
        int64_t left = -1; // -1: the part's whole time
        if (options.resume) {
            k = resumeAt.step;
            part = resumeAt.part;
            left = resumeAt.left;
        }
        for (; k < steps && !ended; ++k, part = 0, left = -1) {
            const ScriptStep& step = options.script[size_t(k)];
            if (step.kind == ScriptStep::Wait) {
                RunPart(k, 1, step.waitMs, left);
                continue;
            }
            if (part == 0) {
                part = 2;
                if (step.keyCode == keys::kOnKey) {
                    emu->ProcessBtnKey(step.keyCode);
                    halted = false;
                } else if (Ice().GetCpuState() != CCpu::Sleeping) {
                    emu->PressKey(step.keyCode);
                    part = 1;
                }
            }
            if (part == 1) {
                RunPart(k, 1, CEmuCpu::kKeyPressMs, left);
                if (ended)
                    return;
                emu->ReleaseKey(step.keyCode);
            }
            // Every key up for a while before the next step, as a finger lifts.
            if (k + 1 < steps)
                RunPart(k, 2, options.gapMs, left);
        }
        if (!ended && k == steps)
            RunPart(steps, 1, options.runMs, left);
        if (!ended)
            progress = Progress{steps + 1, 0, 0}; // the whole script ran
    }

    // Runs a part of step k: its whole time, or the `left` passes a resumed
    // run has still to go.
    void RunPart(int32_t k, int32_t part, int64_t ms, int64_t& left)
    {
        if (ended)
            return;
        progress = Progress{k, part, 0};
        RunVirtualPasses(left >= 0 ? left : (ms * kNsPerMs + options.passNs - 1) / options.passNs);
        left = -1;
    }

    void RunFor(int64_t ms)
    {
        if (options.hostClock)
            WaitOnHost(ms);
        else
            RunVirtualPasses((ms * kNsPerMs + options.passNs - 1) / options.passNs);
    }

    // --- Virtual clock: this thread runs the passes -------------------------

    void RunVirtualPasses(int64_t count)
    {
        while (count > 0 && !ended) {
            if (halted || Ice().IsRunning() != 1) {
                // Nothing runs; the time passes all the same.
                HostClock::AdvanceVirtual(count * options.passNs);
                return;
            }
            int64_t chunk = count;
            if (options.maxPasses >= 0) {
                if (passes >= options.maxPasses) {
                    ended = true;
                    progress.left = count;
                    return;
                }
                chunk = std::min(chunk, options.maxPasses - passes);
            }
            const int64_t done =
                trace || debugger.IsActive() ? DebuggedPasses(chunk) : Passes(chunk);
            passes += done;
            count -= done;
            if (ended)
                progress.left = count; // a breakpoint
            if (done < chunk && !ended) {
                --count; // the halting pass took its time too
                NoteHalt(Ice().Cpu().Registers().GetPC());
            }
        }
    }

    // Passes of a resting machine are done at once (CIce::SkipRestingPasses);
    // `k` counts them with the others.
    int64_t SkipRest(CIce& ice, int64_t k, int64_t count)
    {
        if (ice.Cpu().IsExecuting())
            return k;
        return k + ice.SkipRestingPasses(count - k, options.passNs);
    }

    int64_t Passes(int64_t count)
    {
        CIce& ice = Ice();
        const int64_t step = options.passNs;
        for (int64_t k = 0; k < count; ++k) {
            if ((k = SkipRest(ice, k, count)) == count)
                break;
            HostClock::AdvanceVirtual(step);
            if (ice.Pass() == 0)
                return k;
        }
        return count;
    }

    // Pass by pass with the trace and the debugger: a breakpoint ends the
    // run before its pass, a watched cell's change is reported after it.
    int64_t DebuggedPasses(int64_t count)
    {
        CIce& ice = Ice();
        const CCpu& cpu = ice.Cpu();
        const bool debugging = debugger.IsActive();
        for (int64_t k = 0; k < count; ++k) {
            if ((k = SkipRest(ice, k, count)) == count)
                break;
            if (debugging && debugger.StopBeforePass(ice)) {
                atBreakpoint = true;
                ended = true;
                err.write(QStringLiteral("kv9run: stopped at %1\n")
                              .arg(debugger.LastStop().Describe())
                              .toUtf8());
                return k;
            }
            HostClock::AdvanceVirtual(options.passNs);
            const int32_t state = cpu.GetRunState();
            const bool executes = state == CCpu::RunMain || state == CCpu::RunSub;
            int32_t pc = cpu.Registers().GetPC();
            const uint32_t entries = cpu.GetInterruptEntries();
            const bool ran = ice.Pass() != 0;
            if (ran) {
                // An interrupt entered before the fetch: the instruction came
                // from the vector.
                if (cpu.GetInterruptEntries() != entries)
                    pc = cpu.GetLastEntryAddress();
                if (executes && trace)
                    TraceLine(pc);
            }
            if (debugging && debugger.AfterPass(ice, ran))
                ReportWatches();
            if (!ran)
                return k;
        }
        return count;
    }

    void ReportWatches()
    {
        for (const CDebugger::Stop& hit : debugger.WatchHits()) {
            const QByteArray text = hit.Describe().toUtf8();
            if (trace)
                trace->write("; " + text + '\n');
            err.write("kv9run: " + text + '\n');
        }
    }

    void TraceLine(int32_t pc)
    {
        const CCpu& cpu = Ice().Cpu();
        const auto label = labels.constFind(pc);
        if (label != labels.constEnd())
            trace->write(label.value() + ":\n");
        const uint16_t w = cpu.ReadProgramWord(pc);
        const uint16_t w2 = cpu.ReadProgramWord((pc + 1) & kProgramAddressMask);
        int length = 1;
        const QByteArray text =
            kv9asm::DisassembleInstruction(uint32_t(pc), w, w2, &length).toUtf8();
        char second[8] = "    ";
        if (length == 2)
            std::snprintf(second, sizeof second, "%04X", w2);
        char line[256];
        const int n =
            std::snprintf(line, sizeof line, "%05X  %04X %s  %-32s  ACC=%02X STATUS=%02X\n", pc, w,
                          second, text.constData(), cpu.Registers().GetACC() & 0xFF,
                          cpu.Registers().GetRegister(Reg::STATUS) & 0xFF);
        trace->write(line, std::min<int>(n, int(sizeof line) - 1));
    }

    // --- Host clock: the worker thread runs the machine ---------------------

    void WaitOnHost(int64_t ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!ended && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kHostPollMs));
            CheckHostMachine();
        }
    }

    void CheckHostMachine()
    {
        CIce& ice = Ice();
        if (!halted && ice.IsRunning() == 1 && CIce::IsLoopFinished())
            NoteHalt(ice.Cpu().Registers().GetPC());
        if (options.maxPasses >= 0 && ice.LoopPasses() >= options.maxPasses) {
            ice.Stop();
            ended = true;
        }
    }

    void NoteHalt(int32_t address)
    {
        halted = true;
        const QString hex =
            QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0'));
        err.write(QStringLiteral("kv9run: the machine halted on an unknown instruction at 0x%1\n")
                      .arg(hex)
                      .toUtf8());
        if (options.untilHalt)
            ended = true;
        else
            unaskedHalt = true;
    }

    const RunOptions& options;
    QIODevice& err;
    QIODevice* trace;
    const QHash<int32_t, QByteArray>& labels;
    std::unique_ptr<CEmuCpu> emu;
    CDebugger debugger;
    int64_t passes = 0;
    int64_t loopPassesAtLoad = 0; // the worker loop's passes when the state was loaded
    struct Progress
    {
        int32_t step = -1;
        int32_t part = 0;
        int64_t left = 0;
    };
    Progress progress;         // where the script stands (virtual clock)
    Progress resumeAt;         // where the loaded state's script stood
    bool halted = false;       // the machine is halted now
    bool unaskedHalt = false;  // it halted without --until-halt
    bool ended = false;        // a limit or the halt asked for ended the run
    bool atBreakpoint = false; // a breakpoint ended the run
};

// An output file, opened before the run and committed after it, so that a
// failed run or a bad argument leaves no partial file behind.
bool OpenOutput(outputfile::OutputFile& file, QIODevice& err)
{
    if (file.Open())
        return true;
    err.write(
        QStringLiteral("kv9run: cannot write '%1': %2\n").arg(file.Path(), file.Error()).toUtf8());
    return false;
}

bool CommitOutput(outputfile::OutputFile& file, const QByteArray& bytes, QIODevice& err)
{
    if (file.Write(bytes) && file.Commit())
        return true;
    err.write(
        QStringLiteral("kv9run: cannot write '%1': %2\n").arg(file.Path(), file.Error()).toUtf8());
    return false;
}

// The labels of a symbol file (kv9asm --symbols) by program address.
bool ReadSymbols(const QString& path, QHash<int32_t, QByteArray>* labels, QString* problem)
{
    const kv9asm::RegularFileRead read = kv9asm::ReadRegularFile(path, kv9asm::kMaxSourceBytes);
    if (!read.ok) {
        *problem = read.problem;
        return false;
    }
    QHash<qint64, QString> names;
    if (!kv9asm::ParseSymbolTable(read.data, kProgramAddressMask, &names, problem))
        return false;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        labels->insert(int32_t(it.key()), it.value().toUtf8());
    return true;
}

// The calculator's shown result from the stopped machine: its text, or
// empty with *why saying what the display shows instead.
QString ShownResult(const CEmuCpu& emu, QString* why)
{
    const CIce& ice = *emu.Machine();
    uint8_t common[CCpu::kCommonRamCells] = {};
    int32_t commonCount = 0;
    ice.SaveCommonRam(common, &commonCount);
    int32_t cells[calcresult::kBank0Bytes] = {};
    ice.ReadDataRam(cells, 0, 0, calcresult::kBank0Bytes);
    uint8_t bank0[calcresult::kBank0Bytes];
    for (int k = 0; k < calcresult::kBank0Bytes; ++k)
        bank0[k] = uint8_t(cells[k]);
    return calcresult::ShownResultText(common, bank0, why);
}

} // namespace

QJsonObject MachineState(const CEmuCpu& emu, int64_t passes, bool halted)
{
    CIce& ice = *emu.Machine();
    CCpu& cpu = ice.Cpu();
    CSFRRam& registers = cpu.Registers();

    QJsonObject state;
    state.insert(QStringLiteral("pc"), registers.GetPC());
    state.insert(QStringLiteral("runState"), cpu.GetRunState());
    state.insert(QStringLiteral("halted"), halted);
    state.insert(QStringLiteral("passes"), double(passes));
    state.insert(QStringLiteral("totalCycles"), cpu.GetTotalCycles());

    int32_t sfr[CSFRRam::kRegisterCount];
    for (int32_t r = 0; r < CSFRRam::kRegisterCount; ++r)
        sfr[r] = registers.GetRawRegister(r);
    state.insert(QStringLiteral("sfr"), Cells(sfr, CSFRRam::kRegisterCount));
    state.insert(QStringLiteral("alt"), AlternateCells(registers));

    uint8_t commonBytes[CCpu::kCommonRamCells] = {};
    int32_t commonCount = 0;
    ice.SaveCommonRam(commonBytes, &commonCount);
    int32_t common[CCpu::kCommonRamCells];
    for (int k = 0; k < CCpu::kCommonRamCells; ++k)
        common[k] = commonBytes[k];
    state.insert(QStringLiteral("common"), Cells(common, CCpu::kCommonRamCells));

    // Banks 0..64: bank 64 holds the upper half of the hardware stack.
    constexpr int32_t kBanks = 65;
    QJsonArray banked;
    int32_t bank[CCpu::kBankSize];
    for (int32_t b = 0; b < kBanks; ++b) {
        std::fill(bank, bank + CCpu::kBankSize, 0);
        ice.ReadDataRam(bank, b, 0, CCpu::kBankSize);
        banked.append(Cells(bank, CCpu::kBankSize));
    }
    state.insert(QStringLiteral("banked"), banked);

    QJsonArray lcd;
    int32_t page[CLCDRam::kColumns];
    for (int32_t p = 0; p < CLCDRam::kPages; ++p) {
        for (int32_t c = 0; c < CLCDRam::kColumns; ++c)
            page[c] = cpu.LCDRam().Read(p, c);
        lcd.append(Cells(page, CLCDRam::kColumns));
    }
    state.insert(QStringLiteral("lcd"), lcd);

    const CIce::LcdControllerState& bus = ice.LcdController();
    QJsonObject lcdBus;
    lcdBus.insert(QStringLiteral("state"), bus.busState);
    lcdBus.insert(QStringLiteral("page"), bus.page);
    lcdBus.insert(QStringLiteral("column"), bus.column);
    lcdBus.insert(QStringLiteral("rmw"), bus.readModifyWrite);
    lcdBus.insert(QStringLiteral("savedColumn"), bus.savedColumn);
    lcdBus.insert(QStringLiteral("dummyRead"), bus.dummyReadDone);
    state.insert(QStringLiteral("lcdBus"), lcdBus);
    state.insert(QStringLiteral("heldKeys"), cpu.KeyStatus().PressedKeyCount());
    return state;
}

QByteArray LcdText(const CEmuCpu& emu)
{
    const CLCDRam& ram = emu.Machine()->Cpu().LCDRam();
    constexpr int kLines = CLCDRam::kPages * 8;
    QByteArray text;
    text.reserve(kLines * (CLCDRam::kColumns + 1));
    for (int line = 0; line < kLines; ++line) {
        for (int c = 0; c < CLCDRam::kColumns; ++c)
            text.append((ram.Read(line / 8, c) >> (line % 8)) & 1 ? '#' : '.');
        text.append('\n');
    }
    return text;
}

int Main(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    RunOptions options;
    const ParseOutcome parsed = ParseArguments(arguments, &options);
    if (parsed.kind == ParseOutcome::ShowText) {
        out.write(parsed.text.toUtf8());
        return kExitCompleted;
    }
    if (parsed.kind == ParseOutcome::Error) {
        err.write(QStringLiteral("kv9run: %1\nTry 'kv9run --help'.\n").arg(parsed.text).toUtf8());
        return kExitBadArguments;
    }

    // The image is read once, here, and only from a regular file: a FIFO or a
    // device could block or never end.
    QByteArray image;
    if (!options.imagePath.isEmpty()) {
        const kv9asm::RegularFileRead read =
            kv9asm::ReadRegularFile(options.imagePath, CEmuCpu::kMaxImageBytes);
        if (!read.ok) {
            err.write(QStringLiteral("kv9run: cannot read image '%1': %2\n")
                          .arg(options.imagePath, read.problem)
                          .toUtf8());
            return kExitBadArguments;
        }
        const QString problem = CEmuCpu::ImageProblem(read.size);
        if (!problem.isEmpty()) {
            err.write(QStringLiteral("kv9run: cannot run image '%1': %2\n")
                          .arg(options.imagePath, problem)
                          .toUtf8());
            return kExitBadArguments;
        }
        image = read.data;
    }

    QHash<int32_t, QByteArray> labels;
    if (!options.symbolsPath.isEmpty()) {
        QString problem;
        if (!ReadSymbols(options.symbolsPath, &labels, &problem)) {
            err.write(QStringLiteral("kv9run: cannot read symbols '%1': %2\n")
                          .arg(options.symbolsPath, problem)
                          .toUtf8());
            return kExitBadArguments;
        }
    }
    QByteArray loadedState;
    if (!options.loadStatePath.isEmpty()) {
        const machinestate::Result read =
            machinestate::ReadFile(options.loadStatePath, &loadedState);
        if (!read.ok()) {
            err.write(QStringLiteral("kv9run: cannot load state '%1': %2\n")
                          .arg(options.loadStatePath, read.problem)
                          .toUtf8());
            return kExitBadArguments;
        }
    }

    const bool stateToStdout = options.statePath == QLatin1String("-");
    outputfile::OutputFile traceFile(options.tracePath),
        stateFile(stateToStdout ? QString() : options.statePath), pngFile(options.lcdPngPath),
        saveStateFile(options.saveStatePath);
    if (!options.tracePath.isEmpty() && !OpenOutput(traceFile, err))
        return kExitBadArguments;
    if (!options.statePath.isEmpty() && !stateToStdout && !OpenOutput(stateFile, err))
        return kExitBadArguments;
    if (!options.lcdPngPath.isEmpty() && !OpenOutput(pngFile, err))
        return kExitBadArguments;
    if (!options.saveStatePath.isEmpty() && !OpenOutput(saveStateFile, err))
        return kExitBadArguments;
    auto dropOutputs = [&] {
        traceFile.Cancel();
        stateFile.Cancel();
        pngFile.Cancel();
        saveStateFile.Cancel();
    };

    QuietLog quiet(!options.showLog);
    ClockChoice clock(options.hostClock);
    ScriptedRun run(options, err, options.tracePath.isEmpty() ? nullptr : traceFile.Device(),
                    labels);
    if (!run.Start(options.imagePath.isEmpty() ? nullptr : &image)) {
        err.write(QStringLiteral("kv9run: cannot read image '%1'\n")
                      .arg(options.imagePath.isEmpty()
                               ? QString::fromLatin1(CEmuCpu::kBuiltInImagePath)
                               : options.imagePath)
                      .toUtf8());
        dropOutputs();
        return kExitBadArguments;
    }
    if (!options.loadStatePath.isEmpty()) {
        QString problem;
        if (!run.LoadState(loadedState, &problem)) {
            err.write(QStringLiteral("kv9run: cannot load state '%1': %2\n")
                          .arg(options.loadStatePath, problem)
                          .toUtf8());
            dropOutputs();
            return kExitBadArguments;
        }
        if (options.resume && !run.CanResume(&problem)) {
            err.write(QStringLiteral("kv9run: cannot resume from '%1': %2\n")
                          .arg(options.loadStatePath, problem)
                          .toUtf8());
            dropOutputs();
            return kExitBadArguments;
        }
    }
    run.SetUpDebugger();
    run.Execute();

    // Everything is read from the stopped machine, then written at once.
    bool written = true;
    if (!options.tracePath.isEmpty())
        written = CommitOutput(traceFile, QByteArray(), err) && written;
    if (!options.lcdPngPath.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!run.Emu().ComposeLCD(options.ratio).save(&buffer, "PNG")) {
            pngFile.Cancel();
            err.write(
                QStringLiteral("kv9run: cannot write '%1'\n").arg(options.lcdPngPath).toUtf8());
            written = false;
        } else {
            written = CommitOutput(pngFile, png, err) && written;
        }
    }
    if (options.lcdText)
        out.write(LcdText(run.Emu()));
    if (!options.statePath.isEmpty()) {
        const QByteArray json = QJsonDocument(MachineState(run.Emu(), run.Passes(), run.Halted()))
                                    .toJson(QJsonDocument::Compact) +
                                '\n';
        if (stateToStdout) {
            out.write(json);
        } else {
            written = CommitOutput(stateFile, json, err) && written;
        }
    }
    if (!options.saveStatePath.isEmpty()) {
        written = CommitOutput(saveStateFile,
                               machinestate::Serialize(*run.Emu().Machine(), run.Totals()), err) &&
                  written;
    }
    if (!written)
        return kExitBadArguments;
    if (run.UnaskedHalt())
        return kExitHalted;
    if (options.result) {
        QString why;
        const QString text = ShownResult(run.Emu(), &why);
        if (text.isEmpty()) {
            err.write(QStringLiteral("kv9run: no result: %1\n").arg(why).toUtf8());
            return kExitNoResult;
        }
        out.write(text.toUtf8() + '\n');
    }
    return kExitCompleted;
}

} // namespace kv9run
