// The debugger window on a real machine whose loop runs on its worker
// thread: pause, step, step over, step out, a breakpoint, the views filled
// from the stopped machine, memory edited, and the state file saved and
// loaded through the controller; pause and continue many times over (run
// under ThreadSanitizer too).
#include <Assembler.h>
#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>
#include <debug/CDebugger.h>
#include <debugger/DebuggerWindow.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Writes a byte into display RAM, then loops through two nested calls.
constexpr char kProgram[] = R"(
        .reserve 12, 8
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#0xA5
        MOV LCDDATA,A
loop:   INC FSR0
        CALL outer
        JMP loop
outer:  INC 0x44
        CALL inner
        RET
inner:  INC 0x45
        RET
)";

class DebuggerWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_debugger_window";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        HostClock::UseVirtualClock(1000000);
        const kv9asm::AssemblyResult program =
            kv9asm::AssembleSource(QString::fromLatin1(kProgram));
        ASSERT_TRUE(program.ok) << program.errors.join('\n').toStdString();
        symbols = program.symbols;
        QByteArray bytes;
        for (uint16_t w : program.words) {
            bytes.append(char(w & 0xFF));
            bytes.append(char(w >> 8));
        }
        emu = std::make_unique<CEmuCpu>(QStringLiteral("debugged.kxm"), bytes, false);
        ASSERT_TRUE(emu->Machine());
        window = std::make_unique<DebuggerWindow>(*emu);
        QFile file(folder.filePath("debugged.sym"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kv9asm::SymbolTableText(symbols).toUtf8());
        file.close();
        QString error;
        ASSERT_TRUE(window->LoadSymbols(file.fileName(), &error)) << error.toStdString();
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        emu.reset();
        HostClock::UseHostClock();
    }
    int32_t Label(const char* name) const { return int32_t(symbols.value(name)); }
    int32_t PC() const { return emu->Machine()->Cpu().Registers().GetPC(); }
    void Click(const char* button)
    {
        auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Waits until the window shows the machine stopped.
    bool WaitForStop()
    {
        for (int k = 0; k < 2000 && !window->StatusText().startsWith("Stopped"); ++k)
            QTest::qWait(5);
        return window->StatusText().startsWith("Stopped");
    }
    static QString Hex5(int32_t v)
    {
        return QString::number(v, 16).toUpper().rightJustified(5, QLatin1Char('0'));
    }

    QTemporaryDir folder;
    QMap<QString, qint64> symbols;
    std::unique_ptr<CEmuCpu> emu;
    std::unique_ptr<DebuggerWindow> window;
};

TEST_F(DebuggerWindowTest, PauseShowsTheStoppedMachine)
{
    EXPECT_EQ(window->StatusText(), QStringLiteral("Running"));
    Click("pause");
    EXPECT_TRUE(emu->IsStopped());
    EXPECT_TRUE(window->StatusText().startsWith("Paused at 0x"))
        << window->StatusText().toStdString();
    // Wherever the pause found it, the machine goes on to the loop (a
    // breakpoint there, cleared again) so that the views show one place.
    window->ToggleBreakpoint(Label("loop"));
    Click("continue");
    ASSERT_TRUE(WaitForStop());
    window->ToggleBreakpoint(Label("loop"));
    ASSERT_EQ(PC(), Label("loop"));
    // The program counter's line is marked, the labels stand above theirs.
    const QString listing = window->DisassemblyText();
    EXPECT_TRUE(listing.contains(QStringLiteral(">  ") + Hex5(PC()))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("loop:\n>  ") + Hex5(Label("loop"))));
    for (const char* label : {"main", "outer", "inner"})
        EXPECT_TRUE(listing.contains(QStringLiteral("%1:\n   %2").arg(label, Hex5(Label(label)))))
            << label << "\n"
            << listing.toStdString();
    // Registers with their named bits, primary and alternate cells.
    const QString regs = window->RegistersText();
    EXPECT_TRUE(regs.contains(QStringLiteral("PC      ") + Hex5(PC())));
    EXPECT_TRUE(regs.contains(QRegularExpression("0F STATUS +[0-9A-F]{2} +C=[01] DC=[01] Z=[01]")))
        << regs.toStdString();
    EXPECT_TRUE(regs.contains(QRegularExpression("25 T0CON +00  alt 00"))) << regs.toStdString();
    // Display RAM: the byte the program wrote, in the hex and the picture.
    EXPECT_TRUE(window->DisplayHexText().startsWith("page 0: A5 00"))
        << window->DisplayHexText().left(40).toStdString();
    EXPECT_TRUE(window->TimersText().contains("timer 1"));
    EXPECT_TRUE(window->KeysText().contains("held keys 0"));

    // Memory by bank, and an edit that reaches the machine.
    window->ShowBank(-1); // common RAM
    EXPECT_EQ(window->MemoryCell(0, 4).toInt(nullptr, 16),
              emu->Machine()->Cpu().GetSFRegister(0x44));
    window->ShowBank(5);
    ASSERT_TRUE(window->EditMemory(0x13, 0x5A));
    EXPECT_EQ(window->MemoryCell(1, 3), QStringLiteral("5A"));
    int32_t cell = 0;
    emu->Machine()->ReadDataRam(&cell, 5, 0x13, 1);
    EXPECT_EQ(cell, 0x5A);

    Click("continue");
    EXPECT_FALSE(emu->IsStopped());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Running"));
    EXPECT_FALSE(window->EditMemory(0, 1)); // not while it runs
}

TEST_F(DebuggerWindowTest, BreakpointAndStepsStopWhereTheyEnd)
{
    Click("pause");
    window->ToggleBreakpoint(Label("outer"));
    EXPECT_TRUE(window->BreakpointsText().contains("break 0x" + Hex5(Label("outer")) + " outer"));
    Click("continue");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(PC(), Label("outer"));
    EXPECT_TRUE(window->StatusText().contains("breakpoint at 0x" + Hex5(Label("outer"))));
    EXPECT_TRUE(window->DisassemblyText().contains(">* " + Hex5(Label("outer"))));
    // The stack holds the return address into loop.
    EXPECT_TRUE(window->StackText().contains(Hex5(Label("loop") + 2)))
        << window->StackText().toStdString();

    const struct
    {
        const char* button;
        int32_t at;
    } steps[] = {
        {"step", Label("outer") + 1},
        {"stepOver", Label("outer") + 2},
        {"stepOut", Label("loop") + 2},
        {"step", Label("loop")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        Click(s.button);
        ASSERT_TRUE(WaitForStop());
        EXPECT_EQ(PC(), s.at);
        EXPECT_TRUE(window->DisassemblyText().contains(Hex5(s.at)));
    }
    // Run to the cursor: the line of inner, once the breakpoint before it
    // is off again.
    window->ToggleBreakpoint(Label("outer"));
    EXPECT_FALSE(window->BreakpointsText().contains("break"));
    window->RunTo(Label("inner"));
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(PC(), Label("inner"));
    EXPECT_TRUE(window->StatusText().contains("run to"));
    // A watch on 0x45 stops after inner's INC.
    ASSERT_TRUE(window->AddWatch(QStringLiteral("0x45"), false, true));
    Click("continue");
    ASSERT_TRUE(WaitForStop());
    EXPECT_TRUE(window->StatusText().contains("watch 0x45 written at 0x" + Hex5(Label("inner"))))
        << window->StatusText().toStdString();
}

// The state file through the controller of a threaded machine: a running
// machine goes on after the save; a load puts the saved memory back.
TEST_F(DebuggerWindowTest, StateFilesThroughTheController)
{
    const QString path = folder.filePath("machine.kv9s");
    QString error;
    ASSERT_TRUE(emu->SaveState(path, &error)) << error.toStdString();
    EXPECT_FALSE(emu->IsStopped());
    Click("pause");
    window->ShowBank(5);
    const QString before = window->MemoryCell(1, 3);
    ASSERT_TRUE(window->EditMemory(0x13, before == "77" ? 0x78 : 0x77));
    ASSERT_TRUE(emu->LoadState(path, &error)) << error.toStdString();
    window->Refresh();
    EXPECT_EQ(window->MemoryCell(1, 3), before);
    // A refused file says why and changes nothing.
    QFile bad(folder.filePath("bad.kv9s"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("KV9S\r\n\x1a\n");
    bad.close();
    EXPECT_FALSE(emu->LoadState(bad.fileName(), &error));
    EXPECT_TRUE(error.contains("truncated")) << error.toStdString();
}

// Pause and continue from the GUI thread while the worker thread runs,
// over and over, with a breakpoint set half of the time.
TEST_F(DebuggerWindowTest, PauseAndContinueManyTimes)
{
    for (int k = 0; k < 200; ++k) {
        Click("pause");
        ASSERT_TRUE(emu->IsStopped());
        if (k % 2 == 0)
            window->ToggleBreakpoint(Label("inner"));
        const int32_t pc = PC();
        EXPECT_GE(pc, 0);
        Click("continue");
        QTest::qWait(0);
    }
    Click("pause");
}

} // namespace
