// Machine state files through the runner: a state saved and loaded again
// gives the same --state, a virtual-clock run split in two at a pass gives
// the same bytes of every output as the run in one piece, and every kind of
// refused file is refused with its problem named and the machine untouched.
#include "RunnerTestSupport.h"
#include "ScanProgram.h"

#include <Assembler.h>
#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>
#include <Krt2480Isa.h>
#include <snapshot/MachineState.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using runnertest::Outcome;

// Timer 0 interrupts count in common RAM while the main loop counts in
// FSR0, and timer 1 wakes the CPU from SLEEP: the timers, the interrupt
// entry, the stack and the sleep all cross a split.
constexpr char kTimers[] = R"(
        .reserve 12, 8
TICKS   = 0x40
WAKES   = 0x41
        .org 0
        LJMP main
        .org 0x08
        INC TICKS
        BCLR INTFLAG,TMR0I
        RETI
        .org 0x20
main:   MOV A,#5
        MOV TRL0L,A
        CLR TRL0H
        MOV A,#0x18             ; T0EN, TMR0IE
        MOV T0CON,A
        MOV A,#40
        MOV TRL1,A
        MOV A,#0x88             ; T1WKEN, T1EN
        MOV T1CON,A
loop:   INC FSR0
        CALL sub
        JBC FSR0,7,loop
        CLR FSR0
        SLEEP
        INC WAKES
        BCLR INTFLAG,TMR1I
        JMP loop
sub:    INC 0x42
        RET
)";

class StateFiles : public runnertest::FileRunnerTest
{
protected:
    // Every output of a run: standard output (LCD text), the state JSON,
    // the picture and the trace; `tag` keeps the files of runs apart.
    struct Outputs
    {
        QByteArray out, state, png, trace;
    };
    Outputs RunWithOutputs(QStringList arguments, const QString& tag)
    {
        arguments << QStringLiteral("--lcd-text") << QStringLiteral("--state")
                  << Path("state" + tag) << QStringLiteral("--lcd-png") << Path("png" + tag)
                  << QStringLiteral("--trace") << Path("trace" + tag);
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        return Outputs{o.out, Read(Path("state" + tag)), Read(Path("png" + tag)),
                       Read(Path("trace" + tag))};
    }

    // The run in one piece against the run stopped after `split` passes,
    // saved, loaded and run on with `rest` as the rest of its arguments.
    void ExpectSplitIsSeamless(const QStringList& whole, const QStringList& first,
                               const QStringList& rest, int64_t split)
    {
        SCOPED_TRACE(
            QStringLiteral("split at %1: %2").arg(split).arg(whole.join(' ')).toStdString());
        const Outputs one = RunWithOutputs(whole, QStringLiteral("whole"));
        const QString saved = Path(QStringLiteral("split.kv9s"));
        const Outcome part =
            Run(first + QStringList{QStringLiteral("--max-passes"), QString::number(split),
                                    QStringLiteral("--save-state"), saved,
                                    QStringLiteral("--trace"), Path("trace1")});
        ASSERT_EQ(part.status, 0) << part.err.toStdString();
        const Outputs two = RunWithOutputs(
            QStringList{QStringLiteral("--load-state"), saved} + rest, QStringLiteral("second"));
        EXPECT_TRUE(one.out == two.out) << "LCD text differs";
        EXPECT_TRUE(one.state == two.state) << "state differs";
        EXPECT_TRUE(one.png == two.png) << "picture differs";
        EXPECT_TRUE(one.trace == Read(Path("trace1")) + two.trace) << "trace differs";
        EXPECT_FALSE(one.trace.isEmpty());
    }
};

// Saved at the end and resumed with the same arguments, which leaves
// nothing to run: the same --state, and the state file written again is
// the same file.
TEST_F(StateFiles, ARoundTripGivesTheSameState)
{
    const QString image = Image(kTimers);
    const struct
    {
        QStringList arguments;
    } cases[] = {
        {{QStringLiteral("--keys"), QStringLiteral("1 2 Add 3 4 Equ"), QStringLiteral("--run-ms"),
          QStringLiteral("150")}},
        {{QStringLiteral("--keys"), QStringLiteral("7 Mul"), QStringLiteral("--run-ms"),
          QStringLiteral("20"), QStringLiteral("--max-passes"), QStringLiteral("123457")}},
        {{image, QStringLiteral("--run-ms"), QStringLiteral("7")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome saved =
            Run(c.arguments + QStringList{QStringLiteral("--state"), Path("a.json"),
                                          QStringLiteral("--save-state"), Path("a.kv9s")});
        ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
        const Outcome loaded =
            Run(c.arguments + QStringList{QStringLiteral("--load-state"), Path("a.kv9s"),
                                          QStringLiteral("--resume"), QStringLiteral("--state"),
                                          Path("b.json"), QStringLiteral("--save-state"),
                                          Path("b.kv9s")});
        ASSERT_EQ(loaded.status, 0) << loaded.err.toStdString();
        EXPECT_EQ(Read(Path("a.json")), Read(Path("b.json")));
        EXPECT_EQ(Read(Path("a.kv9s")), Read(Path("b.kv9s")));
    }
}

// The calculator: split in the run after the keys at passes of every kind
// (a key's work still in the firmware, the result being drawn, the cursor
// blinking while the CPU idles), and between the steps of the key script.
TEST_F(StateFiles, TheCalculatorRunSplitAtAPassGoesOnUnchanged)
{
    const QStringList whole{QStringLiteral("--keys"),       QStringLiteral("1 2 Add 3 4 Equ"),
                            QStringLiteral("--run-ms"),     QStringLiteral("400"),
                            QStringLiteral("--max-passes"), QStringLiteral("3500000")};
    const QStringList rest{QStringLiteral("--run-ms"), QStringLiteral("1000"),
                           QStringLiteral("--max-passes"), QStringLiteral("3500000")};
    for (int64_t split : {2200001, 2213333, 2500000, 3499999})
        ExpectSplitIsSeamless(whole, whole, rest, split);

    // Anywhere in the key script, resumed with the same script: in a key's
    // hold, at its very end, in the gap, at a click's first pass.
    const QStringList resumed = whole + QStringList{QStringLiteral("--resume")};
    for (int64_t split : {1, 777, 150000, 200000, 200001, 399999, 400000, 1234567, 2399999})
        ExpectSplitIsSeamless(whole, whole, resumed, split);

    // Between two clicks: the first part ends with the gap a next click
    // would have had, the second part's script is the rest.
    const QStringList keys{QStringLiteral("--keys"), QStringLiteral("9 Div 7 Equ"),
                           QStringLiteral("--run-ms"), QStringLiteral("300")};
    const QStringList first{QStringLiteral("--keys"), QStringLiteral("9 Div"),
                            QStringLiteral("--run-ms"), QStringLiteral("50")};
    const QStringList second{QStringLiteral("--keys"), QStringLiteral("7 Equ"),
                             QStringLiteral("--run-ms"), QStringLiteral("300")};
    // The two clicks and the gap after them: 3 x 200,000 passes of 250 ns.
    ExpectSplitIsSeamless(keys, first, second, 800000);
}

// Small programs: timers, interrupts, calls and SLEEP woken by timer 1, and
// the key scan program with a key clicked before the split.
TEST_F(StateFiles, ProgramRunsSplitAtAPassGoOnUnchanged)
{
    const QString timers = Image(kTimers);
    const QStringList whole{timers,
                            QStringLiteral("--run-ms"),
                            QStringLiteral("40"),
                            QStringLiteral("--pass-ns"),
                            QStringLiteral("97"),
                            QStringLiteral("--max-passes"),
                            QStringLiteral("350000")};
    for (int64_t split : {1, 2, 3, 17, 4096, 77777, 300001})
        ExpectSplitIsSeamless(whole, whole, whole, split);

    const QString scan = Image(runnertest::kScanProgram);
    const QStringList clicked{scan, QStringLiteral("--keys"), QStringLiteral("5 9 5"),
                              QStringLiteral("--run-ms"), QStringLiteral("100")};
    const QStringList later{scan, QStringLiteral("--run-ms"), QStringLiteral("100")};
    const int64_t keysDone = 5 * 200000; // 3 clicks and 2 gaps of 50 ms
    const QStringList limit{QStringLiteral("--max-passes"), QString::number(keysDone + 50000)};
    for (int64_t split : {keysDone + 1, keysDone + 49999})
        ExpectSplitIsSeamless(clicked + limit, clicked, later + limit, split);
    // Resumed anywhere, the keys' holds and gaps included, with waits and ON.
    const QStringList script{scan,
                             QStringLiteral("--keys"),
                             QStringLiteral("5 wait:7 9 On 5"),
                             QStringLiteral("--gap-ms"),
                             QStringLiteral("3"),
                             QStringLiteral("--run-ms"),
                             QStringLiteral("20")};
    for (int64_t split : {int64_t(3), int64_t(200000), int64_t(212000), int64_t(228000),
                          int64_t(440000), int64_t(452001), int64_t(700000)})
        ExpectSplitIsSeamless(script, script, script + QStringList{QStringLiteral("--resume")},
                              split);
}

// A machine stopped by a halt goes on halted.
TEST_F(StateFiles, AHaltedMachineStaysHalted)
{
    uint16_t unknown = 0;
    while (krt2480::Classify(unknown) != krt2480::Op::Unknown)
        ++unknown;
    const QString image =
        Image(QStringLiteral("        NOP\n        NOP\n        .dw %1\n").arg(unknown).toLatin1());
    const Outcome first =
        Run({image, QStringLiteral("--until-halt"), QStringLiteral("--save-state"), Path("h.kv9s"),
             QStringLiteral("--state"), Path("h1.json")});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const Outcome second =
        Run({image, QStringLiteral("--load-state"), Path("h.kv9s"), QStringLiteral("--until-halt"),
             QStringLiteral("--state"), Path("h2.json")});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(Read(Path("h1.json")), Read(Path("h2.json")));
}

// Every refused file: exit 2, the problem named, no output written.
TEST_F(StateFiles, RefusedFilesNameTheProblem)
{
    const Outcome saved = Run({QStringLiteral("--keys"), QStringLiteral("5"),
                               QStringLiteral("--save-state"), Path("good.kv9s")});
    ASSERT_EQ(saved.status, 0);
    const QByteArray good = Read(Path("good.kv9s"));
    ASSERT_GT(good.size(), 1000);
    // A changed file with its checksum made right again: only the value is wrong.
    auto resealed = [](QByteArray bytes) {
        bytes.chop(machinestate::kHashBytes);
        return bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    };
    auto withCell = [&](int offset, uint32_t value) {
        QByteArray bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[offset + k] = char((value >> (8 * k)) & 0xFF);
        return resealed(bytes);
    };
    // Offsets: the header is 52 bytes, BODY's payload 268, then CPU's tag
    // and length: the run state is CPU's first cell.
    const int runStateAt = machinestate::kHeaderBytes + 8 + 268 + 8;
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x01);
    QByteArray renamed = good;
    renamed.replace(machinestate::kHeaderBytes + 8 + 268, 4, "CPX ");

    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } cases[] = {
        {"empty", QByteArray(), "not a machine state file"},
        {"other magic", QByteArray("KV9M\r\n\x1a\n") + good.mid(8), "not a machine state file"},
        {"header cut", good.left(30), "truncated"},
        {"cut in a section", good.left(good.size() / 3), "truncated"},
        {"last byte missing", good.left(good.size() - 1), "truncated"},
        {"one bit flipped", flipped, "damaged: the checksum does not match"},
        {"other version", withCell(8, 2), "format version 2"},
        {"section renamed", resealed(renamed), "damaged: section 'CPX '"},
        {"run state 9", withCell(runStateAt, 9), "bad value: the run state is 9"},
        {"cycle phase 3", withCell(runStateAt + 4, 3), "bad value: the cycle phase is 3"},
        {"a byte more",
         resealed(good.left(good.size() - 32) + QByteArray(1, '\0') + good.right(32)), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(Path("bad.kv9s"), c.bytes));
        QFile::remove(Path("out.json"));
        const Outcome o =
            Run({QStringLiteral("--load-state"), Path("bad.kv9s"), QStringLiteral("--state"),
                 Path("out.json"), QStringLiteral("--save-state"), Path("out.kv9s")});
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.contains(c.problem)) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains("bad.kv9s")) << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("out.json")));
        EXPECT_FALSE(QFile::exists(Path("out.kv9s")));
    }

    // Another image, a missing file, a folder.
    const Outcome other = Run({Image(kTimers), QStringLiteral("--load-state"), Path("good.kv9s")});
    EXPECT_EQ(other.status, 2);
    EXPECT_TRUE(other.err.contains("another program image")) << other.err.toStdString();
    const Outcome missing = Run({QStringLiteral("--load-state"), Path("none.kv9s")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains("no such file")) << missing.err.toStdString();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    const Outcome folderGiven = Run({QStringLiteral("--load-state"), Path("sub")});
    EXPECT_EQ(folderGiven.status, 2);
    EXPECT_TRUE(folderGiven.err.contains("not a regular file")) << folderGiven.err.toStdString();
}

// A refused state changes nothing of the machine: its own state file
// before and after the refusal is the same.
TEST_F(StateFiles, ARefusalLeavesTheMachineAsItWas)
{
    HostClock::UseVirtualClock(1000000);
    const QByteArray image = Read(Image(kTimers));
    CEmuCpu emu(QStringLiteral("timers"), image, true);
    CIce& ice = *emu.Machine();
    for (int k = 0; k < 5000; ++k) {
        HostClock::AdvanceVirtual(250);
        ice.Pass();
    }
    const QByteArray before = machinestate::Serialize(ice, {5000, false});
    // Valid up to a value that only the last check sees, and cut files.
    QByteArray late = before;
    // The held-key count opens KEYS's 24 bytes, before RUN (8 + 28 bytes).
    const int heldAt = late.size() - machinestate::kHashBytes - (8 + 28) - 24;
    late[heldAt] = 1; // one held key announced, none there
    late.chop(machinestate::kHashBytes);
    late += QCryptographicHash::hash(late, QCryptographicHash::Sha256);
    for (const QByteArray& bad : {late, before.left(before.size() - 7), QByteArray("KV9S")}) {
        machinestate::RunTotals totals{42, true};
        const machinestate::Result result = machinestate::Load(bad, ice, &totals);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.problem.isEmpty());
        EXPECT_EQ(totals.passes, 42);
        EXPECT_EQ(machinestate::Serialize(ice, {5000, false}), before);
    }
    HostClock::UseHostClock();
}

// --resume goes on only with a state of a run with a key script, and only
// with a script at least as long.
TEST_F(StateFiles, ResumeNeedsTheStateOfAScriptedRun)
{
    const QString imagePath = Image(kTimers);
    QByteArray before;
    {
        HostClock::UseVirtualClock(1000000);
        CEmuCpu emu(QStringLiteral("timers"), Read(imagePath), true);
        before = machinestate::Serialize(*emu.Machine(), {});
        HostClock::UseHostClock();
    }
    // A state saved without a key script (as the window saves) cannot be
    // resumed; one of a longer script cannot go on with a shorter one.
    ASSERT_TRUE(Write(Path("window.kv9s"), before));
    const Outcome noScript = Run({imagePath, QStringLiteral("--load-state"), Path("window.kv9s"),
                                  QStringLiteral("--resume")});
    EXPECT_EQ(noScript.status, 2);
    EXPECT_TRUE(noScript.err.contains("no key script")) << noScript.err.toStdString();
    ASSERT_EQ(Run({imagePath, QStringLiteral("--keys"), QStringLiteral("5 5 5 5"),
                   QStringLiteral("--run-ms"), QStringLiteral("0"), QStringLiteral("--save-state"),
                   Path("four.kv9s")})
                  .status,
              0);
    const Outcome shorter =
        Run({imagePath, QStringLiteral("--keys"), QStringLiteral("5"),
             QStringLiteral("--load-state"), Path("four.kv9s"), QStringLiteral("--resume")});
    EXPECT_EQ(shorter.status, 2);
    EXPECT_TRUE(shorter.err.contains("more steps")) << shorter.err.toStdString();
    EXPECT_EQ(Run({QStringLiteral("--resume")}).status, 2);
}

} // namespace
