/*
 * Shows a standing emulated machine in a window and drives it through the controller's debugger. A
 * command first brings the machine to a stand, gives the debugger its order and then lets the
 * machine go on; a timer compares the controller's state with wasStopped and refills the views
 * when a stop is noticed. Refresh is the one place that passes the standing machine to the Fill
 * functions, and while the machine runs it changes the status line alone. Changes to breakpoints,
 * watchpoints and the unknown-instruction stop go through WithMachineStanding, which holds the
 * machine for the change and restores its earlier state. List rows carry their address or key in
 * Qt::UserRole, which is how a click finds its way back to the debugger.
 */
#include "DebuggerWindow.h"

#include <Assembler.h>
#include <CIce.h>
#include <DebugController.h>
#include <Disassembler.h>
#include <Predefined.h>
#include <debug/CDebugger.h>

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Program addresses are 17 bits wide. The mask serves both as the highest address accepted and to
// wrap arithmetic, so 0x1FFFF + 1 gives 0 and 0 - 1 gives 0x1FFFF.
constexpr int32_t kAddressMask = 0x1FFFF;
constexpr int kMemoryColumns = 16;
constexpr int kPictureScale = 3;

// The digit count is a minimum, not a limit: Hex(0x5, 2) gives "05" and Hex(0x123, 2) gives "123".
// A negative value is converted to unsigned and prints as sixteen digits, so mask it first.
QString Hex(int64_t v, int digits)
{
    return QString::number(qulonglong(v), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Register names and the named bits of each, from the assembler's table.
struct RegisterNames
{
    QString name[CSFRRam::kRegisterCount];
    QVector<QPair<int, QString>> bits[CSFRRam::kRegisterCount];
    // Two passes are needed because a bit entry refers to its register by name: numberOf must be
    // complete before the bits are sorted in, wherever they stand in the table.
    RegisterNames()
    {
        QHash<QString, int> numberOf;
        for (const kv9asm::PredefinedName& p : kv9asm::PredefinedNames()) {
            // The range check keeps the value a valid index into name and bits. Where several
            // names share a number the first is shown, but each goes into numberOf, so bits listed
            // under an alias still reach the same register.
            if (!p.reg && p.value >= 0 && p.value < CSFRRam::kRegisterCount) {
                if (name[p.value].isEmpty())
                    name[p.value] = QString::fromLatin1(p.name);
                numberOf.insert(QString::fromLatin1(p.name), p.value);
            }
        }
        for (const kv9asm::PredefinedName& p : kv9asm::PredefinedNames()) {
            if (p.reg && numberOf.contains(QString::fromLatin1(p.reg)))
                bits[numberOf.value(QString::fromLatin1(p.reg))].append(
                    {p.value, QString::fromLatin1(p.name)});
        }
        // These two are set after the passes and so replace whatever the table gave; FillKeys
        // relies on both having a name.
        name[Reg::STBL] = QStringLiteral("STBL");
        name[Reg::STBH] = QStringLiteral("STBH");
    }
    static const RegisterNames& Get()
    {
        // Built on the first call and shared from then on, so the table is walked once however
        // often the views are refilled.
        static const RegisterNames names;
        return names;
    }
};

// One "name=bit" per named bit, in table order. With names A at bit 0 and B at bit 2, the value
// 0x04 gives "A=0 B=1"; a register without named bits gives an empty string. The register number
// must be below kRegisterCount, as it indexes the table unchecked.
QString BitFields(int reg, int value)
{
    QStringList fields;
    for (const auto& bit : RegisterNames::Get().bits[reg])
        fields << QStringLiteral("%1=%2").arg(bit.second).arg((value >> bit.first) & 1);
    return fields.join(QLatin1Char(' '));
}

QPlainTextEdit* TextView()
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return view;
}

// An empty text stands for "no reason recorded", which Refresh tests before it chooses the
// "Stopped" wording.
QString StopText(const CDebugger::Stop& stop)
{
    return stop.reason == CDebugger::StopReason::None ? QString() : stop.Describe();
}

} // namespace

// Build comes first because Refresh writes into the widgets it makes. wasStopped takes the
// controller's present state, so a machine already standing when the window opens is not announced
// by the first Poll as a new stop. The controller is held by reference and must outlive the
// window.
DebuggerWindow::DebuggerWindow(DebugController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), controller(controller)
{
    setWindowTitle(tr("KV-9 Ultra debugger"));
    setObjectName(QStringLiteral("debuggerWindow"));
    Build();
    poll = new QTimer(this);
    poll->setInterval(kPollMs);
    connect(poll, &QTimer::timeout, this, &DebuggerWindow::Poll);
    poll->start();
    wasStopped = controller.IsStopped();
    Refresh();
}

// The widgets and the timer go with their Qt parent. The machine is left as it is: closing the
// window does not continue a paused one.
DebuggerWindow::~DebuggerWindow() = default;

// Creates the widgets once and wires their signals. Widgets are made without a parent and get one
// when their layout, splitter or tab widget takes them in. The machine is not read here; the
// contents come from the first Refresh.
void DebuggerWindow::Build()
{
    auto* top = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const QString& text, void (DebuggerWindow::*slot)()) {
        auto* button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton("pause", tr("Pause"), &DebuggerWindow::PauseMachine);
    addButton("continue", tr("Continue"), &DebuggerWindow::ContinueMachine);
    addButton("step", tr("Step"), &DebuggerWindow::StepInstruction);
    addButton("stepOver", tr("Step over"), &DebuggerWindow::StepOver);
    addButton("stepOut", tr("Step out"), &DebuggerWindow::StepOut);
    addButton("runToCursor", tr("Run to cursor"), &DebuggerWindow::RunToCursor);
    buttons->addStretch();
    top->addLayout(buttons);
    status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    top->addWidget(status);

    auto* split = new QSplitter;
    top->addWidget(split, 1);

    // Left: the disassembly and the breakpoints.
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    disassembly = new QListWidget;
    disassembly->setObjectName(QStringLiteral("disassembly"));
    disassembly->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A label row carries no address, so its data is invalid and a double-click on it does
    // nothing.
    connect(disassembly, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const QVariant address = item->data(Qt::UserRole);
        if (address.isValid())
            ToggleBreakpoint(address.toInt());
    });
    leftLayout->addWidget(disassembly, 3);
    auto* points = new QGroupBox(tr("Breakpoints and watchpoints"));
    auto* pointsLayout = new QGridLayout(points);
    breakpoints = new QListWidget;
    breakpoints->setObjectName(QStringLiteral("breakpoints"));
    pointsLayout->addWidget(breakpoints, 0, 0, 1, 4);
    newPoint = new QLineEdit;
    newPoint->setPlaceholderText(tr("address (0x0123), or data cell (0x44, 3:0x90)"));
    pointsLayout->addWidget(newPoint, 1, 0, 1, 4);
    watchRead = new QCheckBox(tr("on read"));
    auto* addBreak = new QPushButton(tr("Add breakpoint"));
    auto* addWatch = new QPushButton(tr("Add watch"));
    auto* remove = new QPushButton(tr("Remove"));
    pointsLayout->addWidget(addBreak, 2, 0);
    pointsLayout->addWidget(addWatch, 2, 1);
    pointsLayout->addWidget(watchRead, 2, 2);
    pointsLayout->addWidget(remove, 2, 3);
    stopOnUnknown = new QCheckBox(tr("Stop on an unknown instruction"));
    pointsLayout->addWidget(stopOnUnknown, 3, 0, 1, 4);
    // "0x0123" is read as hexadecimal and "291" as decimal, both giving address 291. Text that is
    // no number, or lies outside 0..0x1FFFF, is ignored. Since this toggles, entering an address
    // that already has a breakpoint removes it.
    connect(addBreak, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString t = newPoint->text().trimmed();
        const int v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? t.mid(2).toInt(&ok, 16)
                          : t.toInt(&ok, 10);
        if (ok && v >= 0 && v <= kAddressMask)
            ToggleBreakpoint(v);
    });
    // The box chooses between the two kinds: ticked watches reads only, unticked writes only. A
    // watch on both is possible through AddWatch but not from here.
    connect(addWatch, &QPushButton::clicked, this, [this] {
        AddWatch(newPoint->text(), watchRead->isChecked(), !watchRead->isChecked());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = breakpoints->currentItem();
        if (!item)
            return;
        // The key is copied out before the change because WithMachineStanding refills the list,
        // which deletes the item. Its first letter tells the kinds apart: 'b' is followed by a
        // decimal address, 'w' by the cell's text.
        const QString key = item->data(Qt::UserRole).toString();
        WithMachineStanding([&](CDebugger& d) {
            CDebugger::Cell cell;
            if (key.startsWith(QLatin1Char('b')))
                d.RemoveBreakpoint(key.mid(1).toInt());
            else if (CDebugger::ParseCell(key.mid(1), &cell))
                d.RemoveWatchpoint(cell);
        });
    });
    connect(stopOnUnknown, &QCheckBox::toggled, this, [this](bool on) {
        WithMachineStanding([&](CDebugger& d) { d.SetStopOnUnknown(on); });
    });
    leftLayout->addWidget(points, 1);
    split->addWidget(left);

    // Right: the machine's parts.
    auto* tabs = new QTabWidget;
    registers = TextView();
    registers->setObjectName(QStringLiteral("registers"));
    tabs->addTab(registers, tr("Registers"));

    auto* memoryPage = new QWidget;
    auto* memoryLayout = new QVBoxLayout(memoryPage);
    auto* bankRow = new QHBoxLayout;
    bank = new QSpinBox;
    bank->setRange(0, 64);
    bank->setPrefix(tr("bank "));
    common = new QCheckBox(tr("common RAM (0x40..0x7F)"));
    bankRow->addWidget(bank);
    bankRow->addWidget(common);
    bankRow->addStretch();
    memoryLayout->addLayout(bankRow);
    memory = new QTableWidget(CCpu::kBankSize / kMemoryColumns, kMemoryColumns);
    memory->setObjectName(QStringLiteral("memory"));
    memory->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memory->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int c = 0; c < kMemoryColumns; ++c)
        memory->setHorizontalHeaderItem(c, new QTableWidgetItem(Hex(c, 1)));
    memoryLayout->addWidget(memory);
    // While common RAM is ticked, turning the bank number leaves common RAM on show; the number
    // takes effect when the tick is removed.
    connect(bank, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int b) { ShowBank(common->isChecked() ? -1 : b); });
    connect(common, &QCheckBox::toggled, this,
            [this](bool on) { ShowBank(on ? -1 : bank->value()); });
    // Filling the table raises this signal too. Without the filling flag each cell set by
    // FillMemory would be taken for an edit, written back and start another refresh. A successful
    // EditMemory refills the table and replaces the item, so do not use it after that call.
    connect(memory, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling)
            return;
        bool ok = false;
        const int v = item->text().trimmed().toInt(&ok, 16);
        if (!ok || v < 0 || v > 0xFF ||
            !EditMemory(item->row() * kMemoryColumns + item->column(), v))
            Refresh(); // not taken: show the cell as it is
    });
    tabs->addTab(memoryPage, tr("Data memory"));

    auto* displayPage = new QWidget;
    auto* displayLayout = new QVBoxLayout(displayPage);
    displayPicture = new QLabel;
    displayPicture->setObjectName(QStringLiteral("displayPicture"));
    displayLayout->addWidget(displayPicture);
    displayHex = TextView();
    displayLayout->addWidget(displayHex, 1);
    tabs->addTab(displayPage, tr("Display RAM"));

    stack = TextView();
    tabs->addTab(stack, tr("Stack"));
    timers = TextView();
    tabs->addTab(timers, tr("Timers"));
    keys = TextView();
    tabs->addTab(keys, tr("Key lines"));
    split->addWidget(tabs);
    split->setStretchFactor(1, 1);
    resize(1100, 700);
}

// The labels are replaced only after the whole table has parsed, so a file that cannot be opened
// or parsed leaves the former ones in place. Both failures write through error, which must not be
// null.
bool DebuggerWindow::LoadSymbols(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QHash<qint64, QString> names;
    QString problem;
    if (!kv9asm::ParseSymbolTable(file.read(kv9asm::kMaxSourceBytes), kAddressMask, &names,
                                  &problem)) {
        *error = tr("%1: %2").arg(path, problem);
        return false;
    }
    labels.clear();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        labels.insert(int32_t(it.key()), it.value());
    Refresh();
    return true;
}

// Gives an empty string for an address without a label; the views test for that before they add
// one.
QString DebuggerWindow::Label(int32_t address) const
{
    return labels.value(address);
}

// Whether the machine ran has to be asked before Pause, since afterwards it stands either way. The
// change is called at once, so it may capture locals by reference. FillBreakpoints is called on
// its own because Refresh returns early when the machine has gone on again, and the list would
// otherwise keep its old rows. wasStopped stays untouched: the short hold is not meant to count as
// a stop.
template <typename Change> void DebuggerWindow::WithMachineStanding(Change change)
{
    const bool running = !controller.IsStopped();
    controller.Pause();
    change(controller.Debugger());
    if (running)
        controller.Continue();
    FillBreakpoints();
    Refresh();
}

// Last part of continue, step and run-to. wasStopped must be cleared before the machine goes: a
// single step can finish before the next Poll, which would then see a standing machine already
// marked as stopped and would neither refill the views nor emit Stopped.
void DebuggerWindow::Go()
{
    wasStopped = false;
    controller.Continue();
    Refresh();
}

// Polls at once rather than waiting for the timer, so the views are filled and Stopped is emitted
// before this returns if the machine was running. On a machine already known to stand it changes
// nothing.
void DebuggerWindow::PauseMachine()
{
    controller.Pause();
    Poll();
}

// On a running machine this does nothing, so the debugger is touched only while the machine
// stands.
void DebuggerWindow::ContinueMachine()
{
    if (!controller.IsStopped())
        return;
    controller.Debugger().CancelStepping();
    Go();
}

// Works from a running machine too: it is paused, then stepped from where it came to stand. The
// debugger gets its order before Go, and the end of the step is noticed by Poll, not here.
void DebuggerWindow::StepInstruction()
{
    if (!controller.Pause())
        return;
    controller.Debugger().StepInstruction();
    Go();
}

// Unlike a plain step this needs the machine itself, so without a standing one it returns before
// anything is ordered or continued.
void DebuggerWindow::StepOver()
{
    CIce* ice = controller.Pause() ? controller.StandingMachine() : nullptr;
    if (!ice)
        return;
    controller.Debugger().StepOver(*ice);
    Go();
}

void DebuggerWindow::StepOut()
{
    CIce* ice = controller.Pause() ? controller.StandingMachine() : nullptr;
    if (!ice)
        return;
    controller.Debugger().StepOut(*ice);
    Go();
}

// Uses the selected row's address; with no selection, or on a label row, nothing happens.
void DebuggerWindow::RunToCursor()
{
    const QListWidgetItem* item = disassembly->currentItem();
    if (item && item->data(Qt::UserRole).isValid())
        RunTo(item->data(Qt::UserRole).toInt());
}

void DebuggerWindow::RunTo(int32_t address)
{
    if (!controller.Pause())
        return;
    controller.Debugger().RunTo(address);
    Go();
}

// The test and the change happen within one hold of the machine, so they see the same set of
// breakpoints.
void DebuggerWindow::ToggleBreakpoint(int32_t address)
{
    WithMachineStanding([&](CDebugger& d) {
        if (d.HasBreakpoint(address))
            d.RemoveBreakpoint(address);
        else
            d.AddBreakpoint(address);
    });
}

// The text and the kinds are checked before the machine is held, so a bad cell or a request for
// neither kind does not disturb it. True means that the watch was handed to the debugger.
bool DebuggerWindow::AddWatch(const QString& text, bool read, bool write)
{
    CDebugger::Cell cell;
    if (!CDebugger::ParseCell(text, &cell) || (!read && !write))
        return false;
    const int32_t kinds = (read ? CDebugger::kWatchRead : 0) | (write ? CDebugger::kWatchWrite : 0);
    bool added = false;
    WithMachineStanding([&](CDebugger& d) {
        // Adding a watch needs the machine as well as the cell. If none stands even after the
        // pause, added stays false and the caller learns of it.
        if (CIce* ice = controller.StandingMachine()) {
            d.AddWatchpoint(cell, kinds, *ice);
            added = true;
        }
    });
    return added;
}

// The offset counts from the start of the shown memory and is not an address: row 1, column 2
// gives 18, which is 0x92 in a bank and 0x52 in common RAM. A value outside 0..0xFF is refused,
// not cut down.
bool DebuggerWindow::EditMemory(int32_t offset, int32_t value)
{
    CIce* ice = controller.StandingMachine();
    if (!ice || offset < 0 || offset >= CCpu::kBankSize || value < 0 || value > 0xFF)
        return false;
    if (shownBank < 0) {
        // Common RAM is shorter than a bank, so it needs its own limit before the offset indexes
        // bytes.
        if (offset >= CCpu::kCommonRamCells)
            return false;
        // Common RAM is saved and restored as a block, so one byte is changed by reading all of
        // it, replacing the cell and writing all of it back. The count received from the save is
        // passed on unchanged to the restore.
        uint8_t bytes[CCpu::kCommonRamCells];
        int32_t count = 0;
        ice->SaveCommonRam(bytes, &count);
        bytes[offset] = uint8_t(value);
        ice->RestoreCommonRam(bytes, &count);
    } else {
        // The value is passed as an array of one cell.
        ice->WriteDataRam(&value, shownBank, offset, 1);
    }
    Refresh();
    return true;
}

// The choice is kept even while the machine runs; the table then changes at the next stop, as
// Refresh leaves it alone until then. The bank box and the tick are not moved to match.
void DebuggerWindow::ShowBank(int b)
{
    shownBank = b;
    Refresh();
}

// Acts on changes of state only, so a machine that keeps standing is not redrawn every 30 ms. The
// views are refilled before Stopped is emitted, so a receiver that reads their texts gets the new
// stop.
void DebuggerWindow::Poll()
{
    const bool stopped = controller.IsStopped();
    if (stopped && !wasStopped) {
        wasStopped = true;
        Refresh();
        emit Stopped();
    } else if (!stopped && wasStopped) {
        // Reached when the machine was set going by something other than Go, which clears the flag
        // itself.
        wasStopped = false;
        Refresh();
    }
}

// A null machine means it is running: the status says so and the other views keep the last stop's
// contents.
void DebuggerWindow::Refresh()
{
    CIce* ice = controller.StandingMachine();
    if (!ice) {
        status->setText(tr("Running"));
        return;
    }
    const QString stop = StopText(controller.Debugger().LastStop());
    // A debugger stop with a reason comes first, then a halt, then a plain pause. A debugger stop
    // without a reason falls through to "Paused", for example "Paused at 0x00123" with the program
    // counter at 0x123.
    const bool halted = ice->IsRunning() == 1 && !ice->IsDebugStopped();
    status->setText(ice->IsDebugStopped() && !stop.isEmpty() ? tr("Stopped: %1").arg(stop)
                    : halted ? tr("Halted at 0x%1").arg(Hex(ice->Cpu().Registers().GetPC(), 5))
                             : tr("Paused at 0x%1").arg(Hex(ice->Cpu().Registers().GetPC(), 5)));
    FillDisassembly(*ice);
    FillRegisters(*ice);
    FillMemory(*ice);
    FillDisplay(*ice);
    FillStack(*ice);
    FillTimers(*ice);
    FillKeys(*ice);
    FillBreakpoints();
}

// Walks back kLinesBefore instructions from the program counter, then decodes forward from there.
// Label rows come on top of the 32 instruction rows.
void DebuggerWindow::FillDisassembly(const CIce& ice)
{
    const CCpu& cpu = ice.Cpu();
    const int32_t pc = cpu.Registers().GetPC();
    const CDebugger& d = controller.Debugger();
    // Back from the program counter by whole instructions where the words
    // allow it (two-word instructions are taken as the table has them).
    int32_t start = pc;
    for (int k = 0; k < kLinesBefore; ++k) {
        // With start at 0x100, a two-word instruction at 0xFE moves it to 0xFE, otherwise to 0xFF.
        // Both candidates wrap, so going back from 0 continues at the top of the address space.
        const int32_t one = (start - 1) & kAddressMask;
        const int32_t two = (start - 2) & kAddressMask;
        start = CDebugger::InstructionWords(ice, two) == 2 ? two : one;
    }
    disassembly->clear();
    int32_t address = start;
    QListWidgetItem* current = nullptr;
    for (int k = 0; k < kLinesBefore + kLinesAfter; ++k) {
        const QString label = Label(address);
        if (!label.isEmpty())
            disassembly->addItem(label + QLatin1Char(':'));
        const uint16_t w = cpu.ReadProgramWord(address);
        // The following word is fetched for each row because the decoder needs it to tell and show
        // a two-word instruction; at 0x1FFFF it comes from address 0.
        const uint16_t w2 = cpu.ReadProgramWord((address + 1) & kAddressMask);
        int length = 1;
        QString text = kv9asm::DisassembleInstruction(uint32_t(address), w, w2, &length);
        // A one-word instruction gets four spaces in place of the second word, which keeps the
        // text column aligned.
        const QString words =
            Hex(w, 4) + QLatin1Char(' ') + (length == 2 ? Hex(w2, 4) : QStringLiteral("    "));
        const QString mark = QString(address == pc ? QStringLiteral(">") : QStringLiteral(" ")) +
                             (d.HasBreakpoint(address) ? QStringLiteral("*") : QStringLiteral(" "));
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 %2  %3  %4").arg(mark, Hex(address, 5), words, text));
        // Double-click and run to cursor read this address. The label rows above are added without
        // one and are thereby no target.
        item->setData(Qt::UserRole, address);
        disassembly->addItem(item);
        if (address == pc)
            current = item;
        // Advances by the decoded length, so the second word of an instruction gets no row of its
        // own. If an instruction decoded on the way spans the program counter, no row matches it
        // and current stays null.
        address = (address + length) & kAddressMask;
    }
    if (current)
        disassembly->setCurrentItem(current);
}

// One line for each register that has a name. The bit fields are taken from the primary cell, also
// where an alternate value is shown before them.
void DebuggerWindow::FillRegisters(const CIce& ice)
{
    const CSFRRam& regs = ice.Cpu().Registers();
    const RegisterNames& names = RegisterNames::Get();
    QStringList lines;
    lines << QStringLiteral("PC      %1    run state %2")
                 .arg(Hex(regs.GetPC(), 5))
                 .arg(ice.Cpu().GetRunState());
    for (int32_t r = 0; r < CSFRRam::kRegisterCount; ++r) {
        if (names.name[r].isEmpty())
            continue;
        const int32_t primary = regs.GetRawRegister(r);
        QString line = QStringLiteral("%1 %2  %3")
                           .arg(Hex(r, 2), names.name[r].leftJustified(8), Hex(primary, 2));
        const QString fields = BitFields(r, primary);
        if (r >= CSFRRam::kAlternateFirst &&
            r < CSFRRam::kAlternateFirst + CSFRRam::kAlternateCount) {
            // The alternate cell, as the program sees it with SFRBANK set.
            line += QStringLiteral("  alt %1").arg(Hex(regs.GetAlternateCell(r), 2));
        }
        if (!fields.isEmpty())
            line += QStringLiteral("  ") + fields;
        lines << line;
    }
    registers->setPlainText(lines.join(QLatin1Char('\n')));
}

// Fills the table from common RAM when shownBank is negative, else from that bank. The table keeps
// a full bank's rows in both cases.
void DebuggerWindow::FillMemory(const CIce& ice)
{
    // Holds off the itemChanged handler until the fill is done. A return added in between would
    // have to clear it, or later edits would be ignored.
    filling = true;
    const int rows = memory->rowCount();
    int32_t cells[CCpu::kBankSize] = {};
    if (shownBank < 0) {
        uint8_t bytes[CCpu::kCommonRamCells] = {};
        int32_t count = 0;
        ice.SaveCommonRam(bytes, &count);
        for (int k = 0; k < CCpu::kCommonRamCells; ++k)
            cells[k] = bytes[k];
    } else {
        ice.ReadDataRam(cells, shownBank, 0, CCpu::kBankSize);
    }
    // Row headings show the addresses a program uses: common RAM starts at 0x40 and a bank at
    // 0x80, so the second row of a bank reads 90.
    const int base = shownBank < 0 ? 0x40 : 0x80;
    const int used = shownBank < 0 ? CCpu::kCommonRamCells : CCpu::kBankSize;
    for (int row = 0; row < rows; ++row) {
        memory->setVerticalHeaderItem(row,
                                      new QTableWidgetItem(Hex(base + row * kMemoryColumns, 2)));
        for (int c = 0; c < kMemoryColumns; ++c) {
            const int k = row * kMemoryColumns + c;
            // A cell above 0xFF gets three digits, so 0x5A shows as "5A" and 0x123 as "123". Cells
            // past the end of common RAM stay blank and lose their flags, so they cannot be
            // edited.
            auto* item = new QTableWidgetItem(
                k < used ? Hex(cells[k] & 0xFFFF, cells[k] > 0xFF ? 3 : 2) : QString());
            if (k >= used)
                item->setFlags(Qt::NoItemFlags);
            memory->setItem(row, c, item);
        }
    }
    filling = false;
}

// Each display cell is eight pixels in a column with bit 0 at the top: bit 3 of page 2 lands in
// picture row 2 * 8 + 3 = 19.
void DebuggerWindow::FillDisplay(const CIce& ice)
{
    const CLCDRam& ram = ice.Cpu().LCDRam();
    QImage picture(CLCDRam::kColumns, CLCDRam::kPages * 8, QImage::Format_Mono);
    picture.fill(0);
    QStringList hex;
    for (int p = 0; p < CLCDRam::kPages; ++p) {
        QString line = QStringLiteral("page %1:").arg(p);
        for (int c = 0; c < CLCDRam::kColumns; ++c) {
            const int32_t cell = ram.Read(p, c);
            line += QLatin1Char(' ') + Hex(cell & 0xFF, 2);
            for (int bit = 0; bit < 8; ++bit)
                picture.setPixel(c, p * 8 + bit, (cell >> bit) & 1);
        }
        hex << line;
    }
    // The picture holds colour indexes, so these two entries decide how clear and set pixels look:
    // light for 0, dark for 1.
    picture.setColor(0, qRgb(0xD8, 0xE0, 0xC8));
    picture.setColor(1, qRgb(0x20, 0x20, 0x20));
    displayPicture->setPixmap(QPixmap::fromImage(
        picture.scaled(picture.width() * kPictureScale, picture.height() * kPictureScale)));
    displayHex->setPlainText(hex.join(QLatin1Char('\n')));
}

// The stack grows downwards from 0 within eight bits. With the pointer at 0xFC the entries are at
// 0xFC and 0xFE, then the step wraps to 0 and the walk ends. An odd pointer does not meet 0, so
// the count of 128 ends the loop there.
void DebuggerWindow::FillStack(const CIce& ice)
{
    const CCpu& cpu = ice.Cpu();
    const int32_t sp = cpu.Registers().GetSTKPTR();
    QStringList lines;
    lines << QStringLiteral("STKPTR %1").arg(Hex(sp, 2));
    // Entries from the newest up to the empty stack's pointer (0), two
    // cells each: the high part at the pointer, the low byte above it.
    for (int32_t s = sp, k = 0; s != 0 && k < 128; s = (s + 2) & 0xFF, ++k) {
        const int32_t high = cpu.GetStackCell(s);
        const int32_t low = cpu.GetStackCell(s + 1) & 0xFF;
        // The high cell may hold more than eight bits: 0x1FF and 0xFF make 0x1FFFF, the top
        // address. Only the low cell is cut to a byte.
        const int32_t address = (high * 256 + low) & kAddressMask;
        const QString label = Label(address);
        lines << QStringLiteral("%1  %2%3")
                     .arg(Hex(s, 2), Hex(address, 5),
                          label.isEmpty() ? QString() : QStringLiteral("  ") + label);
    }
    stack->setPlainText(lines.join(QLatin1Char('\n')));
}

// Timer 0's reload value is joined from two registers, so 0x12 and 0x34 show as 1234; timers 1 and
// 2 have one register each and show two digits.
void DebuggerWindow::FillTimers(CIce& ice)
{
    CCpu& cpu = ice.Cpu();
    const CSFRRam& regs = cpu.Registers();
    QStringList lines;
    lines << QStringLiteral("timer 0  count %1  overflow %2  T0CON %3  reload %4")
                 .arg(Hex(cpu.Timer0().GetCount(), 4))
                 .arg(cpu.Timer0().GetOverflow())
                 .arg(Hex(regs.GetRawRegister(Reg::T0CON), 2))
                 .arg(Hex(regs.GetTRL0H() << 8 | regs.GetTRL0L(), 4));
    lines << QStringLiteral("timer 1  count %1  overflow %2  T1CON %3  reload %4")
                 .arg(Hex(cpu.Timer1().GetCount(), 4))
                 .arg(cpu.Timer1().GetOverflow())
                 .arg(Hex(regs.GetRawRegister(Reg::T1CON), 2))
                 .arg(Hex(regs.GetTRL1(), 2));
    lines << QStringLiteral("timer 2  count %1  overflow %2  MWTCON %3  reload %4")
                 .arg(Hex(cpu.Timer2().GetCount(), 4))
                 .arg(cpu.Timer2().GetOverflow())
                 .arg(Hex(regs.GetMWTCON(), 2))
                 .arg(Hex(regs.GetTRL2(), 2));
    lines << QStringLiteral("INTFLAG %1  %2")
                 .arg(Hex(regs.GetRawRegister(Reg::INTFLAG), 2),
                      BitFields(Reg::INTFLAG, regs.GetRawRegister(Reg::INTFLAG)));
    lines << QStringLiteral("cycles %1").arg(cpu.GetTotalCycles());
    timers->setPlainText(lines.join(QLatin1Char('\n')));
}

// Each register appears in binary, padded to eight digits so that the lines can be read off by
// column, and again in hexadecimal.
void DebuggerWindow::FillKeys(const CIce& ice)
{
    const CCpu& cpu = ice.Cpu();
    const CSFRRam& regs = cpu.Registers();
    QStringList lines;
    for (int32_t r : {Reg::PORTA, Reg::PAPU, Reg::PADC, Reg::PAWAKE, Reg::PORTB, Reg::PBDC,
                      Reg::KEYCON, Reg::STBL, Reg::STBH})
        lines << QStringLiteral("%1 %2  %3")
                     .arg(RegisterNames::Get().name[r].leftJustified(7),
                          QString::number(regs.GetRawRegister(r), 2)
                              .rightJustified(8, QLatin1Char('0')),
                          Hex(regs.GetRawRegister(r), 2));
    // The cast is there because KeyStatus is not reachable from a const CCpu; the object is only
    // queried here. The local name hides the status label of the window.
    CKeyStatus& status = const_cast<CCpu&>(cpu).KeyStatus();
    const int32_t held = status.PressedKeyCount();
    lines << QStringLiteral("held keys %1%2")
                 .arg(held)
                 .arg(status.IsReleasePosted() ? QStringLiteral(", a release posted") : QString());
    for (int32_t k = 0; k < held; ++k) {
        // Both lines are packed as a high part and a low byte. The first prints in hexadecimal and
        // the second in decimal, so 0x0103 appears as "01.3".
        const CKeyStatus::KeyEntry key = status.PressedKey(k);
        lines << QStringLiteral("  scan %1.%2  strobe %3.%4")
                     .arg(Hex(key.scanLine >> 8, 2))
                     .arg(key.scanLine & 0xFF)
                     .arg(Hex(key.strobeLine >> 8, 2))
                     .arg(key.strobeLine & 0xFF);
    }
    keys->setPlainText(lines.join(QLatin1Char('\n')));
}

// Needs the debugger but no standing machine, so it can also run just after the machine has gone
// on. Clearing the list drops the selection.
void DebuggerWindow::FillBreakpoints()
{
    const CDebugger& d = controller.Debugger();
    breakpoints->clear();
    for (int32_t address : d.Breakpoints()) {
        const QString label = Label(address);
        auto* item = new QListWidgetItem(
            tr("break 0x%1%2")
                .arg(Hex(address, 5), label.isEmpty() ? QString() : QLatin1Char(' ') + label));
        // The decimal form must match what the Remove button parses: address 0x123 is stored as
        // "b291".
        item->setData(Qt::UserRole, QStringLiteral("b%1").arg(address));
        breakpoints->addItem(item);
    }
    for (const CDebugger::Watchpoint& w : d.Watchpoints()) {
        QStringList kinds;
        if (w.kinds & CDebugger::kWatchRead)
            kinds << tr("read");
        if (w.kinds & CDebugger::kWatchWrite)
            kinds << tr("write");
        auto* item = new QListWidgetItem(
            tr("watch %1 (%2)").arg(w.cell.Text(), kinds.join(QLatin1Char('/'))));
        // The Remove button gives this text back to ParseCell, so Text and ParseCell have to agree
        // on the notation.
        item->setData(Qt::UserRole, QStringLiteral("w") + w.cell.Text());
        breakpoints->addItem(item);
    }
    // Setting the box would raise toggled, whose handler changes the debugger and calls this
    // function again; the blocker keeps that from happening.
    const QSignalBlocker block(stopOnUnknown);
    stopOnUnknown->setChecked(d.StopsOnUnknown());
}

// This and the readers below return what the widgets hold, which while the machine runs is the
// last stop and not its present state.
QString DebuggerWindow::StatusText() const
{
    return status->text();
}

// Label rows are included, and the ">" and "*" marks stand at the start of the instruction rows.
QString DebuggerWindow::DisassemblyText() const
{
    QStringList lines;
    for (int k = 0; k < disassembly->count(); ++k)
        lines << disassembly->item(k)->text();
    return lines.join(QLatin1Char('\n'));
}

QString DebuggerWindow::RegistersText() const
{
    return registers->toPlainText();
}
QString DebuggerWindow::StackText() const
{
    return stack->toPlainText();
}
QString DebuggerWindow::TimersText() const
{
    return timers->toPlainText();
}
QString DebuggerWindow::KeysText() const
{
    return keys->toPlainText();
}
QString DebuggerWindow::DisplayHexText() const
{
    return displayHex->toPlainText();
}

QString DebuggerWindow::BreakpointsText() const
{
    QStringList lines;
    for (int k = 0; k < breakpoints->count(); ++k)
        lines << breakpoints->item(k)->text();
    return lines.join(QLatin1Char('\n'));
}

// A position outside the table has no item and gives an empty string, the same as a blank cell
// past the end of common RAM.
QString DebuggerWindow::MemoryCell(int row, int column) const
{
    const QTableWidgetItem* item = memory->item(row, column);
    return item ? item->text() : QString();
}
