// The debugging core: breakpoints, watchpoints and stepping, for every front
// end that debugs firmware (the headless runner, the debugger window).
//
// It works at pass boundaries. Whoever runs the passes asks StopBeforePass
// before each pass and AfterPass after it, but only while IsActive(): with
// nothing set the machine runs its passes as it always does, untouched.
// The machine stops before the instruction at a breakpoint (the program
// counter addresses it, nothing of it has run) and after the pass whose
// instruction touched a watched cell.
//
// Watched cells are data memory as the firmware names it: a register (0x00..
// 0x3F, through SFRBANK as the program sees it), a common RAM cell (0x40..
// 0x7F) or a banked RAM cell of one bank (BANK:0x80..0xFF). A write watch
// stops when the pass changed the cell's value; a read watch stops when the
// pass's instruction names the cell as its data operand, directly or
// through an indirect register, before it runs.
//
// One thread at a time: the thread that runs the passes, or the GUI thread
// while the machine loop is paused.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CIce;

class CDebugger
{
public:
    // A cell of data memory.
    struct Cell
    {
        enum Kind : int32_t { Register, Common, Banked } kind = Common;
        int32_t index = 0; // register number, common RAM cell, or bank x 128 + offset
        bool operator==(const Cell& o) const { return kind == o.kind && index == o.index; }
        // "0x44", "0x0A", "3:0x90"
        QString Text() const;
    };
    // Parses "0x44", "68", "3:0x90" (a bank and a banked address); a plain
    // banked address 0x80..0xFF is a cell of bank 0. False for anything else.
    static bool ParseCell(const QString& text, Cell* cell);

    enum WatchKind : int32_t { kWatchWrite = 1, kWatchRead = 2 };
    struct Watchpoint
    {
        Cell cell;
        int32_t kinds = kWatchWrite;
        int32_t value = 0; // the cell's value after the last pass
    };

    enum class StopReason {
        None,
        Breakpoint,
        Watchpoint,
        UnknownInstruction,
        Step,
        StepOver,
        StepOut,
        RunTo,
    };
    struct Stop
    {
        StopReason reason = StopReason::None;
        int32_t pc = 0;            // where the machine stands
        int32_t instructionPc = 0; // the instruction that hit a watchpoint
        Cell cell;                 // Watchpoint
        int32_t oldValue = 0, newValue = 0;
        bool read = false; // Watchpoint: a read, not a write
        QString Describe() const;
    };

    CDebugger();

    // --- What to stop at ----------------------------------------------------

    void AddBreakpoint(int32_t address);
    void RemoveBreakpoint(int32_t address);
    bool HasBreakpoint(int32_t address) const;
    const std::vector<int32_t>& Breakpoints() const { return breakpointList; }
    void AddWatchpoint(const Cell& cell, int32_t kinds, const CIce& ice);
    void RemoveWatchpoint(const Cell& cell);
    const std::vector<Watchpoint>& Watchpoints() const { return watchpoints; }
    void SetStopOnUnknown(bool on) { stopOnUnknown = on; }
    bool StopsOnUnknown() const { return stopOnUnknown; }
    void ClearAll();

    // --- Stepping (from a stopped machine) ----------------------------------

    // Stop after one instruction.
    void StepInstruction();
    // A call runs to its return (the instruction after it); anything else
    // is one step.
    void StepOver(const CIce& ice);
    // Runs until the present routine returns (the stack pointer rises above
    // where it stands now).
    void StepOut(const CIce& ice);
    // Runs until the program counter reaches the address.
    void RunTo(int32_t address);
    // Drops a step or a run-to under way.
    void CancelStepping();

    // --- The pass runner's side --------------------------------------------

    // True while anything above is set: only then the passes ask.
    bool IsActive() const
    {
        return !breakpointList.empty() || !watchpoints.empty() || stopOnUnknown ||
               stepping != Stepping::None;
    }
    // Nothing but breakpoints set (no watch, no stepping, no stop on an
    // unknown word): the steady passes can look them up themselves in
    // BreakpointBits (one bit per program address).
    bool HasOnlyBreakpoints() const
    {
        return watchpoints.empty() && !stopOnUnknown && stepping == Stepping::None;
    }
    const uint64_t* BreakpointBits() const { return breakpointBits.data(); }
    // The machine stopped and goes on from where it stands: the next pass
    // must not stop at the breakpoint there.
    bool IsResuming() const { return resumePending; }
    // Before a pass: true when the machine is to stop here (the stop is in
    // LastStop). Records what the pass's instruction reads.
    bool StopBeforePass(const CIce& ice);
    // After the pass (ran: false when it halted on an unknown word): true
    // when the machine is to stop now.
    bool AfterPass(const CIce& ice, bool ran);
    const Stop& LastStop() const { return lastStop; }
    // Every write-watch change of the last pass (AfterPass may stop on the
    // first and the caller may want all).
    const std::vector<Stop>& WatchHits() const { return hits; }

    // The value of a cell as the program sees it, without side effects.
    static int32_t ReadCell(const CIce& ice, const Cell& cell);
    // The length in words of the instruction at an address, and whether it
    // is a call.
    static int32_t InstructionWords(const CIce& ice, int32_t address, bool* isCall = nullptr);

private:
    enum class Stepping { None, Instruction, Over, Out, To };
    bool Stopping(StopReason reason, int32_t pc);
    // The data cell an instruction's r operand reaches, if any.
    static bool OperandCell(const CIce& ice, int32_t pc, Cell* cell);

    std::vector<uint64_t> breakpointBits; // one bit per program address
    std::vector<int32_t> breakpointList;
    std::vector<Watchpoint> watchpoints;
    bool stopOnUnknown = false;
    Stepping stepping = Stepping::None;
    int32_t stepTarget = 0; // Over / To: the address to reach
    int32_t stepStack = 0;  // Out: the stack pointer to rise above
    // The machine stopped here: the next pass goes on from it without
    // stopping at it again (not after a watchpoint: it stops after a pass,
    // so a breakpoint where it left the machine is still to come).
    bool resumePending = false;
    int32_t resumePc = 0;
    int32_t passPc = 0;        // the program counter before the pass
    bool passExecutes = false; // the pass runs an instruction
    bool passReads = false;    // the pass's instruction reads a watched cell
    Cell passReadCell;
    Stop lastStop;
    std::vector<Stop> hits;
};
