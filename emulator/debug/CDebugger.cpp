/*
 * Decides, around each machine pass, whether the machine is to stop. StopBeforePass compares the
 * program counter with the run-to and step-over targets and the breakpoint bits, and notes a
 * watched cell that the coming instruction reads. AfterPass compares the watched cells with their
 * previous values and ends single steps and step-outs. The two calls belong together in that
 * order, because the second relies on what the first recorded about the pass. Stops go through
 * Stopping, which sets the last stop and how the machine resumes from it.
 */
#include "CDebugger.h"

#include <CIce.h>

#include <Krt2480Isa.h>

#include <QStringList>

#include <algorithm>

namespace {

constexpr int32_t kProgramAddresses = 0x20000;
// Wraps addresses by masking, which works because the count is a power of two: 0x20005 becomes
// 0x00005.
constexpr int32_t kAddressMask = kProgramAddresses - 1;

// The digits are a minimum width: 10 with two digits gives 0x0A, while a longer value is not cut.
// The prefix is added after the upper-casing so that its x stays small.
QString Hex(int64_t v, int digits)
{
    return QStringLiteral("0x") +
           QString::number(qulonglong(v), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Leaves the value untouched on failure. Parsing in 64 bits lets numbers beyond INT32_MAX be
// refused before the narrowing. Without 0x the base is 10, so a leading zero does not mean octal.
bool ParseNumber(const QString& text, int32_t* value)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? t.mid(2).toLongLong(&ok, 16)
                            : t.toLongLong(&ok, 10);
    if (!ok || v < 0 || v > INT32_MAX)
        return false;
    *value = int32_t(v);
    return true;
}

// Passes in other run states cannot hit a breakpoint or finish a step, but a cell they change
// still triggers its write watch.
bool IsExecutingState(int32_t state)
{
    return state == CCpu::RunMain || state == CCpu::RunSub;
}

// How far the stack pointer has risen since `from` (pops; it moves down by
// 2 per push and wraps at 256): negative when it stands deeper.
int32_t StackRise(int32_t now, int32_t from)
{
    // The signed 8-bit cast undoes the wrap: from 0x02 to 0xFE gives -4, two pushes deeper, and
    // from 0xFE to 0x00 gives 2. It holds for distances from -128 to 127.
    return int32_t(int8_t(uint8_t(now - from)));
}

} // namespace

QString CDebugger::Cell::Text() const
{
    switch (kind) {
    case Register: return Hex(index, 2);
    case Common: return Hex(0x40 + index, 2);
    case Banked: break;
    }
    return QStringLiteral("%1:%2")
        .arg(index / CCpu::kBankSize)
        .arg(Hex(0x80 + index % CCpu::kBankSize, 2));
}

bool CDebugger::ParseCell(const QString& text, Cell* cell)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    int32_t bank = 0, address = 0;
    if (parts.size() > 2 || !ParseNumber(parts.last(), &address) || address > 0xFF)
        return false;
    // A bank prefix is accepted just for banked addresses. With it, 3:0x90 becomes index 3 x 128 +
    // 0x10 = 400, which Text turns back into the same string.
    if (parts.size() == 2 && (!ParseNumber(parts.first(), &bank) || bank > 64 || address < 0x80))
        return false;
    if (address < 0x40)
        *cell = Cell{Cell::Register, address};
    else if (address < 0x80)
        *cell = Cell{Cell::Common, address - 0x40};
    else
        *cell = Cell{Cell::Banked, bank * CCpu::kBankSize + address - 0x80};
    return true;
}

QString CDebugger::Stop::Describe() const
{
    const QString at = Hex(pc, 5);
    switch (reason) {
    case StopReason::None: return QString();
    case StopReason::Breakpoint: return QStringLiteral("breakpoint at %1").arg(at);
    case StopReason::UnknownInstruction: return QStringLiteral("unknown instruction at %1").arg(at);
    case StopReason::Step: return QStringLiteral("step to %1").arg(at);
    case StopReason::StepOver: return QStringLiteral("step over to %1").arg(at);
    case StopReason::StepOut: return QStringLiteral("step out to %1").arg(at);
    case StopReason::RunTo: return QStringLiteral("run to %1").arg(at);
    case StopReason::Watchpoint: break;
    }
    if (read)
        return QStringLiteral("watch %1 read at %2 (%3)")
            .arg(cell.Text(), Hex(instructionPc, 5), Hex(newValue, 2));
    return QStringLiteral("watch %1 written at %2: %3 -> %4")
        .arg(cell.Text(), Hex(instructionPc, 5), Hex(oldValue, 2), Hex(newValue, 2));
}

CDebugger::CDebugger() : breakpointBits(kProgramAddresses / 64, 0) {}

void CDebugger::AddBreakpoint(int32_t address)
{
    address &= kAddressMask;
    if (HasBreakpoint(address))
        return;
    // Address 0x41 is bit 1 of word 1. Bits and list must change together: IsActive looks at the
    // list, the stop test at the bits.
    breakpointBits[size_t(address / 64)] |= uint64_t(1) << (address % 64);
    breakpointList.push_back(address);
    std::sort(breakpointList.begin(), breakpointList.end());
}

void CDebugger::RemoveBreakpoint(int32_t address)
{
    address &= kAddressMask;
    breakpointBits[size_t(address / 64)] &= ~(uint64_t(1) << (address % 64));
    breakpointList.erase(std::remove(breakpointList.begin(), breakpointList.end(), address),
                         breakpointList.end());
}

bool CDebugger::HasBreakpoint(int32_t address) const
{
    address &= kAddressMask;
    return (breakpointBits[size_t(address / 64)] >> (address % 64)) & 1;
}

void CDebugger::AddWatchpoint(const Cell& cell, int32_t kinds, const CIce& ice)
{
    for (Watchpoint& w : watchpoints) {
        // A second watch on the same cell merges its kinds and keeps the stored value, so each
        // cell has one entry.
        if (w.cell == cell) {
            w.kinds |= kinds;
            return;
        }
    }
    // The present value is the baseline, so the first pass reports only changes made from now on.
    watchpoints.push_back(Watchpoint{cell, kinds, ReadCell(ice, cell)});
}

void CDebugger::RemoveWatchpoint(const Cell& cell)
{
    watchpoints.erase(std::remove_if(watchpoints.begin(), watchpoints.end(),
                                     [&](const Watchpoint& w) { return w.cell == cell; }),
                      watchpoints.end());
}

void CDebugger::ClearAll()
{
    std::fill(breakpointBits.begin(), breakpointBits.end(), 0);
    breakpointList.clear();
    watchpoints.clear();
    stopOnUnknown = false;
    CancelStepping();
}

void CDebugger::StepInstruction()
{
    stepping = Stepping::Instruction;
}

void CDebugger::StepOver(const CIce& ice)
{
    const int32_t pc = ice.Cpu().Registers().GetPC();
    bool isCall = false;
    const int32_t words = InstructionWords(ice, pc, &isCall);
    if (!isCall) {
        StepInstruction();
        return;
    }
    stepping = Stepping::Over;
    // A two-word call at 0x100 gets the target 0x102. The saved stack pointer tells this call's
    // return from a recursive one that reaches the same address deeper down.
    stepTarget = (pc + words) & kAddressMask;
    stepStack = ice.Cpu().Registers().GetSTKPTR();
}

void CDebugger::StepOut(const CIce& ice)
{
    stepping = Stepping::Out;
    stepStack = ice.Cpu().Registers().GetSTKPTR();
}

void CDebugger::RunTo(int32_t address)
{
    stepping = Stepping::To;
    stepTarget = address & kAddressMask;
}

void CDebugger::CancelStepping()
{
    stepping = Stepping::None;
}

int32_t CDebugger::ReadCell(const CIce& ice, const Cell& cell)
{
    const CCpu& cpu = ice.Cpu();
    switch (cell.kind) {
    case Cell::Register: return cpu.Registers().GetRegister(cell.index);
    case Cell::Common: return cpu.GetSFRegister(0x40 + (cell.index & 0x3F));
    case Cell::Banked: break;
    }
    int32_t v = 0;
    cpu.ReadDataRam(&v, cell.index / CCpu::kBankSize, cell.index % CCpu::kBankSize, 1);
    return v;
}

int32_t CDebugger::InstructionWords(const CIce& ice, int32_t address, bool* isCall)
{
    const uint16_t w = ice.Cpu().ReadProgramWord(address);
    const krt2480::InsnInfo& info = krt2480::Info(krt2480::Classify(w));
    // Calls are recognised by the ending of the mnemonic, and StepOver depends on this to choose
    // between running to the return and a single step.
    if (isCall)
        *isCall = QByteArray(info.mnemonic).endsWith("CALL");
    return info.words;
}

bool CDebugger::OperandCell(const CIce& ice, int32_t pc, Cell* cell)
{
    const uint16_t w = ice.Cpu().ReadProgramWord(pc);
    switch (krt2480::Info(krt2480::Classify(w)).form) {
    case krt2480::Form::R:
    case krt2480::Form::RTarget:
    case krt2480::Form::RB:
    case krt2480::Form::RBTarget:
    case krt2480::Form::TR: break;
    default: return false;
    }
    const CSFRRam& regs = ice.Cpu().Registers();
    int32_t target = krt2480::FieldR(w);
    int32_t bank = regs.GetBSR0();
    // Indirection is followed once, with the bank register that belongs to the pointer: FSR1 =
    // 0x90 and BSR1 = 3 give banked index 400. The bank has no effect on targets below 0x80.
    if (target == Reg::INDF0) {
        target = regs.GetRegister(Reg::FSR0);
    } else if (target == Reg::INDF1) {
        target = regs.GetRegister(Reg::FSR1);
        bank = regs.GetBSR1();
    } else if (target == Reg::INDF2) {
        target = regs.GetRegister(Reg::FSR2);
        bank = regs.GetBSR2();
    }
    if (target < 0x40)
        *cell = Cell{Cell::Register, target};
    else if (target < 0x80)
        *cell = Cell{Cell::Common, target - 0x40};
    else
        *cell = Cell{Cell::Banked, bank * CCpu::kBankSize + target - 0x80};
    return true;
}

bool CDebugger::Stopping(StopReason reason, int32_t pc)
{
    lastStop = Stop{};
    lastStop.reason = reason;
    lastStop.pc = pc;
    // A breakpoint, watchpoint or unknown word leaves a step under way, so a step over interrupted
    // inside the callee can still finish after the machine goes on.
    if (reason != StopReason::Watchpoint && reason != StopReason::Breakpoint &&
        reason != StopReason::UnknownInstruction)
        stepping = Stepping::None;
    resumePending = reason != StopReason::Watchpoint;
    resumePc = pc;
    return true;
}

bool CDebugger::StopBeforePass(const CIce& ice)
{
    const CCpu& cpu = ice.Cpu();
    passPc = cpu.Registers().GetPC();
    passExecutes = IsExecutingState(cpu.GetRunState());
    passReads = false;
    // Holds for one pass, and only if the program counter has not been moved since the stop. A
    // loop that comes back to the same address stops there again.
    const bool resumed = resumePending && passPc == resumePc;
    resumePending = false;
    if (passExecutes && !resumed) {
        // The stepping targets are tested before the breakpoint, so that arriving at a target that
        // also has a breakpoint ends the stepping.
        if (stepping == Stepping::To && passPc == stepTarget)
            return Stopping(StopReason::RunTo, passPc);
        if (stepping == Stepping::Over && passPc == stepTarget &&
            StackRise(cpu.Registers().GetSTKPTR(), stepStack) >= 0)
            return Stopping(StopReason::StepOver, passPc);
        if (HasBreakpoint(passPc))
            return Stopping(StopReason::Breakpoint, passPc);
    }
    if (passExecutes) {
        for (const Watchpoint& w : watchpoints) {
            Cell operand;
            // The operand must be resolved before the pass, since the instruction may change the
            // pointer or bank register it goes through.
            if ((w.kinds & kWatchRead) && OperandCell(ice, passPc, &operand) && operand == w.cell) {
                passReads = true;
                passReadCell = w.cell;
                break;
            }
        }
    }
    return false;
}

bool CDebugger::AfterPass(const CIce& ice, bool ran)
{
    const int32_t pc = ice.Cpu().Registers().GetPC();
    // Cleared before the early return, so that hits of an earlier pass do not linger.
    hits.clear();
    if (!ran)
        return stopOnUnknown && Stopping(StopReason::UnknownInstruction, pc);
    for (Watchpoint& w : watchpoints) {
        const int32_t v = ReadCell(ice, w.cell);
        Stop hit;
        hit.reason = StopReason::Watchpoint;
        hit.pc = pc;
        hit.instructionPc = passPc;
        hit.cell = w.cell;
        hit.oldValue = w.value;
        hit.newValue = v;
        // A change takes precedence: an instruction that reads and changes a cell watched for both
        // yields one hit, a write. Writing the same value again is no write hit.
        if ((w.kinds & kWatchWrite) && v != w.value) {
            hits.push_back(hit);
        } else if (passReads && passReadCell == w.cell) {
            hit.read = true;
            hits.push_back(hit);
        }
        // Refreshed for read watches too, because a write kind merged in later uses this value as
        // its baseline.
        w.value = v;
    }
    if (!hits.empty()) {
        // Stopping resets the last stop, so the first hit has to be copied in after it.
        Stopping(StopReason::Watchpoint, pc);
        lastStop = hits.front();
        return true;
    }
    if (passExecutes) {
        if (stepping == Stepping::Instruction)
            return Stopping(StopReason::Step, pc);
        // The rise must be above zero: a nested call that returns merely brings the pointer back
        // to where it stood.
        if (stepping == Stepping::Out &&
            StackRise(ice.Cpu().Registers().GetSTKPTR(), stepStack) > 0)
            return Stopping(StopReason::StepOut, pc);
    }
    return false;
}
