// The debugger window beside the calculator: the machine at a pass
// boundary, looked at and driven through the controller's debugger side
// (DebugController).
//
// Views: the disassembly around the program counter (labels from a symbol
// file as kv9asm --symbols writes it), the registers with their bit fields
// (primary and alternate cells), data memory as hex by bank (editable while
// the machine stands), display RAM as a picture and as hex, the stack, the
// timers and the key lines. Commands: pause, continue, step, step over,
// step out, run to the selected line; breakpoints (double-click a line, or
// an address), watchpoints (read, write), a stop on an unknown word.
//
// The views are filled from the standing machine only; while it runs they
// show the last stop, and a timer notices when the debugger stops it.
#pragma once

#include <QHash>
#include <QWidget>

class CIce;
class DebugController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

class DebuggerWindow : public QWidget
{
    Q_OBJECT

public:
    // Lines of disassembly shown before and after the program counter.
    static constexpr int kLinesBefore = 8;
    static constexpr int kLinesAfter = 24;
    // How often a running machine is looked at for a stop (ms).
    static constexpr int kPollMs = 30;

    explicit DebuggerWindow(DebugController& controller, QWidget* parent = nullptr);
    ~DebuggerWindow() override;

    // Labels for the disassembly; false with a message when the file is
    // not a symbol file.
    bool LoadSymbols(const QString& path, QString* error);

    // The commands, as the buttons give them.
    void PauseMachine();
    void ContinueMachine();
    void StepInstruction();
    void StepOver();
    void StepOut();
    // Runs to the selected line of the disassembly (or the address given).
    void RunToCursor();
    void RunTo(int32_t address);
    void ToggleBreakpoint(int32_t address);
    // A watch on "0x44", "3:0x90", ...; false for a cell that is none.
    bool AddWatch(const QString& cell, bool read, bool write);
    // Writes one byte of the shown bank (or common RAM) while the machine
    // stands; false while it runs.
    bool EditMemory(int32_t offset, int32_t value);

    // The views' text, for the tests and for copying.
    QString StatusText() const;
    QString DisassemblyText() const;
    QString RegistersText() const;
    QString StackText() const;
    QString TimersText() const;
    QString KeysText() const;
    QString DisplayHexText() const;
    QString BreakpointsText() const;
    QString MemoryCell(int row, int column) const;
    // Shows data memory of a bank 0..64, or common RAM with -1.
    void ShowBank(int bank);

    // Refills every view from the standing machine (nothing while it runs).
    void Refresh();

signals:
    // The machine stood still after running (a stop of the debugger, a pause).
    void Stopped();

private:
    void Build();
    void Poll();
    void FillDisassembly(const CIce& ice);
    void FillRegisters(const CIce& ice);
    void FillMemory(const CIce& ice);
    void FillDisplay(const CIce& ice);
    void FillStack(const CIce& ice);
    void FillTimers(CIce& ice);
    void FillKeys(const CIce& ice);
    void FillBreakpoints();
    // Changes the debugger's settings with the machine standing, and lets a
    // machine that ran go on afterwards.
    template <typename Change> void WithMachineStanding(Change change);
    void Go();
    QString Label(int32_t address) const;

    DebugController& controller;
    QHash<int32_t, QString> labels;
    bool wasStopped = false;
    int shownBank = 0; // -1: common RAM
    bool filling = false;

    QTimer* poll = nullptr;
    QLabel* status = nullptr;
    QListWidget* disassembly = nullptr;
    QPlainTextEdit* registers = nullptr;
    QSpinBox* bank = nullptr;
    QCheckBox* common = nullptr;
    QTableWidget* memory = nullptr;
    QLabel* displayPicture = nullptr;
    QPlainTextEdit* displayHex = nullptr;
    QPlainTextEdit* stack = nullptr;
    QPlainTextEdit* timers = nullptr;
    QPlainTextEdit* keys = nullptr;
    QListWidget* breakpoints = nullptr;
    QLineEdit* newPoint = nullptr;
    QCheckBox* watchRead = nullptr;
    QCheckBox* stopOnUnknown = nullptr;
};
