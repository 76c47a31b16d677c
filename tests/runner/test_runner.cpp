// The headless runner, run in-process through kv9run::Main with standard
// output and standard error captured.
#include "OutputTargets.h"
#include "RunnerTestSupport.h"
#include "ScanProgram.h"

#include <Assembler.h>
#include <HeadlessRunner.h>
#include <Krt2480Isa.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

using runnertest::Outcome;

using runnertest::kBoots;
using runnertest::kFives;
using runnertest::kNines;
using runnertest::kScanProgram;

class Runner : public runnertest::RunnerTest
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject State(const QByteArray& json)
    {
        return QJsonDocument::fromJson(json).object();
    }
    // Common RAM cell k as the state reports it.
    static int Common(const QJsonObject& state, int k)
    {
        return state.value(QStringLiteral("common")).toArray().at(k).toInt();
    }
    // An image file of the given words, little-endian.
    QString WriteImage(const std::vector<uint16_t>& words, const char* name = "test.kxm")
    {
        QByteArray bytes;
        for (uint16_t w : words) {
            bytes.append(char(w & 0xFF));
            bytes.append(char(w >> 8));
        }
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static uint16_t FirstWordOf(krt2480::Op op)
    {
        for (uint32_t w = 0; w <= 0xFFFF; ++w)
            if (krt2480::Classify(uint16_t(w)) == op)
                return uint16_t(w);
        ADD_FAILURE() << "no word for the instruction";
        return 0;
    }
    QString ScanImage()
    {
        const kv9asm::AssemblyResult program =
            kv9asm::AssembleSource(QString::fromLatin1(kScanProgram));
        EXPECT_TRUE(program.ok) << program.errors.join('\n').toStdString();
        return WriteImage(program.words, "scan.kxm");
    }
    // Three NOPs, then a word that decodes to no instruction, at 0x00003.
    QString HaltingImage()
    {
        const uint16_t nop = FirstWordOf(krt2480::Op::NOP);
        return WriteImage({nop, nop, nop, FirstWordOf(krt2480::Op::Unknown)});
    }

    QTemporaryDir folder;
};

TEST_F(Runner, SameArgumentsGiveTheSameBytes)
{
    QList<QByteArray> runs[2];
    for (int k = 0; k < 2; ++k) {
        const QString tag = QString::number(k);
        const Outcome o =
            Run({QStringLiteral("--keys"), QStringLiteral("Add wait:7 Equ On 5"),
                 QStringLiteral("--run-ms"), QStringLiteral("30"), QStringLiteral("--lcd-text"),
                 QStringLiteral("--state"), Path("s") + tag, QStringLiteral("--lcd-png"),
                 Path("p") + tag, QStringLiteral("--trace"), Path("t") + tag});
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        runs[k] = {o.out, Read(Path("s") + tag), Read(Path("p") + tag), Read(Path("t") + tag)};
    }
    for (int i = 0; i < runs[0].size(); ++i) {
        EXPECT_FALSE(runs[0][i].isEmpty()) << i;
        EXPECT_EQ(runs[0][i], runs[1][i]) << i;
    }
}

TEST_F(Runner, KeysReachTheProgramsScanAndOnKeepsItsRam)
{
    const QString image = ScanImage();
    const Outcome keysOnly =
        Run({image, QStringLiteral("--keys"), QStringLiteral("5 9 wait:1 5 wait:1 9 wait:1 5"),
             QStringLiteral("--state"), QStringLiteral("-")});
    ASSERT_EQ(keysOnly.status, 0) << keysOnly.err.toStdString();
    QJsonObject state = State(keysOnly.out);
    EXPECT_EQ(Common(state, kBoots), 1);
    EXPECT_EQ(Common(state, kFives), 3);
    EXPECT_EQ(Common(state, kNines), 2);
    EXPECT_EQ(state.value(QStringLiteral("heldKeys")).toInt(), 0);

    // Asleep or awake, ON starts the program again from its reset with the
    // counts it had.
    const Outcome withOn = Run({image, QStringLiteral("--keys"), QStringLiteral("5 wait:1 On 9"),
                                QStringLiteral("--state"), QStringLiteral("-")});
    ASSERT_EQ(withOn.status, 0) << withOn.err.toStdString();
    state = State(withOn.out);
    EXPECT_EQ(Common(state, kBoots), 2);
    EXPECT_EQ(Common(state, kFives), 1);
    EXPECT_EQ(Common(state, kNines), 1);
}

// With --gap-ms 0 clicks follow each other at once, as a click at the very
// moment the previous one ends would: the same key twice in a row is one
// long press. By default every key is up for 50 ms between two clicks, and
// a gap as short as the program's scan still tells the presses apart.
TEST_F(Runner, ClicksOfOneKeyAreOnePressOnlyWithoutAGap)
{
    const QString image = ScanImage();
    const struct
    {
        QStringList gap;
        int fives;
    } cases[] = {
        {{QStringLiteral("--gap-ms"), QStringLiteral("0")}, 1},
        {{}, 3},
        {{QStringLiteral("--gap-ms"), QStringLiteral("1")}, 3},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(QStringList{image, QStringLiteral("--keys"), QStringLiteral("5 5 5"),
                                          QStringLiteral("--state"), QStringLiteral("-")} +
                              c.gap);
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_EQ(Common(State(o.out), kFives), c.fives) << c.gap.join(' ').toStdString();
    }
}

// The gap is released time between clicks: a script of n clicks runs
// n x 50 ms of holds and (n - 1) gaps before its --run-ms.
TEST_F(Runner, TheGapAddsItsTimeBetweenClicksOnly)
{
    auto passes = [&](const QStringList& extra) {
        const Outcome o =
            Run(QStringList{ScanImage(), QStringLiteral("--run-ms"), QStringLiteral("0"),
                            QStringLiteral("--state"), QStringLiteral("-")} +
                extra);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        return State(o.out).value(QStringLiteral("passes")).toDouble();
    };
    constexpr double kPassesPerMs = 1e6 / 250;
    const QStringList threeNines = {QStringLiteral("--keys"), QStringLiteral("9 9 9")};
    EXPECT_EQ(passes(threeNines + QStringList{QStringLiteral("--gap-ms"), QStringLiteral("0")}),
              3 * 50 * kPassesPerMs);
    EXPECT_EQ(passes(threeNines), (3 * 50 + 2 * 50) * kPassesPerMs);
    EXPECT_EQ(passes(threeNines + QStringList{QStringLiteral("--gap-ms"), QStringLiteral("7")}),
              (3 * 50 + 2 * 7) * kPassesPerMs);
}

// --type clicks the keys that type the text, in order with --keys scripts.
TEST_F(Runner, TypedTextIsTheSameAsItsKeys)
{
    const Outcome typed =
        Run({QStringLiteral("--type"), QStringLiteral("12*(3+4)="), QStringLiteral("--keys"),
             QStringLiteral("wait:3"), QStringLiteral("--type"), QStringLiteral("1e-3"),
             QStringLiteral("--lcd-text"), QStringLiteral("--state"), Path("typed.json")});
    ASSERT_EQ(typed.status, 0) << typed.err.toStdString();
    const Outcome keyed =
        Run({QStringLiteral("--keys"),
             QStringLiteral("1 2 Mul LPar 3 Add 4 RPar Equ wait:3 1 x10 Neg 3"),
             QStringLiteral("--lcd-text"), QStringLiteral("--state"), Path("keyed.json")});
    ASSERT_EQ(keyed.status, 0) << keyed.err.toStdString();
    EXPECT_EQ(typed.out, keyed.out);
    EXPECT_EQ(Read(Path("typed.json")), Read(Path("keyed.json")));
}

TEST_F(Runner, StateHasExactlyItsMembersAndSizes)
{
    const Outcome o = Run({QStringLiteral("--max-passes"), QStringLiteral("1234"),
                           QStringLiteral("--state"), QStringLiteral("-")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QJsonObject state = State(o.out);
    const QStringList expected = {"alt",      "banked",   "common", "halted",
                                  "heldKeys", "lcd",      "lcdBus", "passes",
                                  "pc",       "runState", "sfr",    "totalCycles"};
    EXPECT_EQ(state.keys(), expected);
    EXPECT_EQ(state.value("passes").toInt(), 1234);
    EXPECT_FALSE(state.value("halted").toBool());
    EXPECT_EQ(state.value("sfr").toArray().size(), 0x44);
    EXPECT_EQ(state.value("alt").toArray().size(), 27);
    EXPECT_EQ(state.value("common").toArray().size(), 64);
    const QJsonArray banked = state.value("banked").toArray();
    ASSERT_EQ(banked.size(), 65);
    for (const QJsonValue& bank : banked)
        EXPECT_EQ(bank.toArray().size(), 128);
    const QJsonArray lcd = state.value("lcd").toArray();
    ASSERT_EQ(lcd.size(), 8);
    for (const QJsonValue& page : lcd)
        EXPECT_EQ(page.toArray().size(), 192);
    const QStringList bus = {"column", "dummyRead", "page", "rmw", "savedColumn", "state"};
    EXPECT_EQ(state.value("lcdBus").toObject().keys(), bus);
}

TEST_F(Runner, LcdTextAndPictureShowDisplayRam)
{
    const Outcome o = Run({QStringLiteral("--lcd-text"), QStringLiteral("--lcd-png"),
                           Path("half.png"), QStringLiteral("--ratio"), QStringLiteral("0.5"),
                           QStringLiteral("--state"), Path("state.json")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QByteArray> lines = o.out.split('\n');
    ASSERT_EQ(lines.size(), 65); // 64 lines and the final newline
    EXPECT_TRUE(lines.last().isEmpty());
    const QJsonArray lcd = State(Read(Path("state.json"))).value("lcd").toArray();
    for (int line = 0; line < 64; ++line) {
        ASSERT_EQ(lines[line].size(), 192) << line;
        for (int c = 0; c < 192; ++c) {
            const int cell = lcd.at(line / 8).toArray().at(c).toInt();
            ASSERT_EQ(lines[line][c], (cell >> (line % 8)) & 1 ? '#' : '.') << line << " " << c;
        }
    }
    EXPECT_EQ(QImage(Path("half.png")).size(), QSize(385, 156));
}

TEST_F(Runner, HaltEndsWithStatus3UnlessAskedFor)
{
    const QString image = HaltingImage();
    const Outcome unasked = Run({image, QStringLiteral("--state"), QStringLiteral("-")});
    EXPECT_EQ(unasked.status, 3);
    EXPECT_TRUE(unasked.err.contains("0x00003")) << unasked.err.toStdString();
    QJsonObject state = State(unasked.out);
    EXPECT_TRUE(state.value("halted").toBool());
    EXPECT_EQ(state.value("pc").toInt(), 3);
    EXPECT_EQ(state.value("passes").toInt(), 3);

    const Outcome asked = Run(
        {image, QStringLiteral("--until-halt"), QStringLiteral("--state"), QStringLiteral("-")});
    EXPECT_EQ(asked.status, 0) << asked.err.toStdString();
    EXPECT_TRUE(State(asked.out).value("halted").toBool());

    // ON restarts a halted machine; the halt is still reported.
    const Outcome restarted = Run({image, QStringLiteral("--keys"), QStringLiteral("wait:1 On"),
                                   QStringLiteral("--state"), QStringLiteral("-")});
    EXPECT_EQ(restarted.status, 3);
    EXPECT_EQ(State(restarted.out).value("passes").toInt(), 6);
}

TEST_F(Runner, TraceHasOneLinePerInstruction)
{
    const Outcome o = Run({HaltingImage(), QStringLiteral("--until-halt"),
                           QStringLiteral("--trace"), Path("trace.txt")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QByteArray> lines = Read(Path("trace.txt")).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("00000  ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].startsWith("00002  ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[0].contains("NOP")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("ACC=")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("STATUS=")) << lines[0].toStdString();
}

// A timer interrupt entered before a fetch: the traced instruction is the
// vector's, at the vector's address.
TEST_F(Runner, TraceShowsTheInstructionAtAnInterruptVector)
{
    const kv9asm::AssemblyResult program =
        kv9asm::AssembleSource(QStringLiteral("    LJMP main\n"
                                              ".org 8\n"
                                              "    INC TABPTRH\n"
                                              "    RETI\n"
                                              ".org 0x20\n"
                                              "main: MOV A,#0x18\n" // T0EN, TMR0IE
                                              "    MOV T0CON,A\n"
                                              "    BSET SYSCON,GLINTD\n"
                                              "loop: JMP loop\n"));
    ASSERT_TRUE(program.ok) << program.errors.join('\n').toStdString();
    const Outcome o = Run({WriteImage(program.words), QStringLiteral("--max-passes"),
                           QStringLiteral("3000"), QStringLiteral("--trace"), Path("trace.txt")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QByteArray> lines = Read(Path("trace.txt")).split('\n');
    int entries = 0;
    for (int k = 0; k < lines.size(); ++k) {
        if (!lines[k].startsWith("00008  "))
            continue;
        ++entries;
        EXPECT_TRUE(lines[k].contains("INC")) << lines[k].toStdString();
        ASSERT_GT(k, 0);
        EXPECT_TRUE(lines[k - 1].contains("JMP")) << lines[k - 1].toStdString();
        ASSERT_LT(k + 1, lines.size());
        EXPECT_TRUE(lines[k + 1].startsWith("00009  ")) << lines[k + 1].toStdString();
    }
    EXPECT_GE(entries, 1);
}

TEST_F(Runner, BadArgumentsExitWith2AndWriteNothing)
{
    const QString state = Path("state.json"), png = Path("lcd.png");
    const QStringList outputs = {QStringLiteral("--state"), state, QStringLiteral("--lcd-png"), png,
                                 QStringLiteral("--lcd-text")};
    // An image that is not a regular file is refused before it is opened for reading: a
    // FIFO without a writer would otherwise block the runner, a device never end.
    const QString fifo = Path("image.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Files that cannot be program images: no words, half a word, more than program memory.
    const QString empty = WriteImage({}, "empty.kxm");
    const QString odd = Path("odd.kxm");
    const QString large = WriteImage(std::vector<uint16_t>(0x40001, 0), "large.kxm");
    ASSERT_TRUE(QFile::copy(HaltingImage(), odd));
    {
        QFile file(odd);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\x01", 1);
    }
    const struct
    {
        QStringList arguments;
        const char* named; // the message names the problem
    } cases[] = {
        {{QStringLiteral("--keys"), QStringLiteral("Add Plus")}, "Plus"},
        {{QStringLiteral("--keys"), QStringLiteral("Null")}, "Null"},
        {{QStringLiteral("--keys"), QStringLiteral("wait:x")}, "wait:x"},
        {{QStringLiteral("--keys"), QStringLiteral("wait:-5")}, "wait:-5"},
        {{QStringLiteral("--type"), QStringLiteral("12+q")}, "'q'"},
        {{QStringLiteral("--type"), QStringLiteral("1;5")}, "character 2"},
        {{QStringLiteral("--gap-ms"), QStringLiteral("-1")}, "--gap-ms"},
        {{QStringLiteral("--gap-ms"), QStringLiteral("soon")}, "--gap-ms"},
        {{QStringLiteral("--run-ms"), QStringLiteral("ten")}, "--run-ms"},
        {{QStringLiteral("--run-ms"), QStringLiteral("-1")}, "--run-ms"},
        {{QStringLiteral("--max-passes"), QStringLiteral("1e6")}, "--max-passes"},
        {{QStringLiteral("--pass-ns"), QStringLiteral("0")}, "--pass-ns"},
        {{QStringLiteral("--ratio"), QStringLiteral("0")}, "--ratio"},
        {{QStringLiteral("--ratio"), QStringLiteral("nan")}, "--ratio"},
        {{QStringLiteral("--clock"), QStringLiteral("wall")}, "--clock"},
        {{QStringLiteral("--clock"), QStringLiteral("host"), QStringLiteral("--trace"),
          QStringLiteral("t")},
         "--trace"},
        {{QStringLiteral("--bogus")}, "bogus"},
        {{Path("missing.kxm")}, "missing.kxm"},
        {{folder.path()}, "folder"},
        {{fifo}, "not a regular file"},
        {{QStringLiteral("/dev/zero")}, "/dev/zero"},
        {{QString()}, "the image argument is empty"},
        {{empty}, "the image is empty"},
        {{odd}, "an odd number of bytes (9)"},
        {{large}, "524290 bytes, more than program memory holds (524288)"},
        {{Path("a.kxm"), Path("b.kxm")}, "more than one image"},
        {{QStringLiteral("--trace"), Path("no-folder/trace.txt")}, "no-folder/trace.txt"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(c.arguments + outputs);
        EXPECT_EQ(o.status, 2) << c.named;
        EXPECT_TRUE(o.err.contains(c.named)) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << c.named;
        EXPECT_FALSE(QFile::exists(state)) << c.named;
        EXPECT_FALSE(QFile::exists(png)) << c.named;
    }
}

// Each output (state, picture, trace) on every kind of target: written where the path leads,
// the target's kind unchanged; refused with status 2 and the path named, and then nothing
// written anywhere.
TEST_F(Runner, EveryOutputIsWrittenWhereItsPathLeads)
{
    const QString image = HaltingImage();
    const QStringList outputs = {QStringLiteral("--state"), QStringLiteral("--lcd-png"),
                                 QStringLiteral("--trace")};
    const char* plain[] = {"state.json", "lcd.png", "trace.txt"};
    auto arguments = [&](int k, const QString& path) {
        QStringList args{image, QStringLiteral("--until-halt")};
        for (int j = 0; j < outputs.size(); ++j)
            args << outputs[j] << (j == k ? path : Path(plain[j]));
        return args;
    };
    const Outcome reference = Run(arguments(-1, QString()));
    ASSERT_EQ(reference.status, 0) << reference.err.constData();
    const QByteArray expected[] = {Read(Path(plain[0])), Read(Path(plain[1])),
                                   Read(Path(plain[2]))};
    for (const QByteArray& bytes : expected)
        ASSERT_FALSE(bytes.isEmpty());
    for (int k = 0; k < outputs.size(); ++k) {
        outputtargets::ExpectEveryTarget(
            outputs[k].toStdString(), expected[k],
            [&](const QString& path) {
                for (const char* name : plain)
                    QFile::remove(Path(name));
                const Outcome o = Run(arguments(k, path));
                if (o.status != 0) {
                    EXPECT_EQ(o.status, 2) << o.err.constData();
                    for (const char* name : plain)
                        EXPECT_FALSE(QFile::exists(Path(name))) << name << " written";
                }
                return outputtargets::WriteOutcome{o.status == 0, QString::fromUtf8(o.err)};
            },
            [](const QString& path) { return QStringLiteral("cannot write '%1': ").arg(path); });
    }
}

TEST_F(Runner, HelpAndVersion)
{
    const Outcome help = Run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--keys", "--type", "--gap-ms", "--run-ms", "--until-halt", "--max-passes", "--clock",
          "--pass-ns", "--lcd-text", "--lcd-png", "--ratio", "--state", "--trace", "250"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const Outcome version = Run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.contains("9.9.9"));
}

TEST_F(Runner, HostClockRunsTheThreadedMachine)
{
    const Outcome o =
        Run({ScanImage(), QStringLiteral("--clock"), QStringLiteral("host"),
             QStringLiteral("--keys"), QStringLiteral("5 wait:20 On 9"), QStringLiteral("--run-ms"),
             QStringLiteral("100"), QStringLiteral("--state"), QStringLiteral("-")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QJsonObject state = State(o.out);
    EXPECT_GT(state.value("passes").toDouble(), 0);
    EXPECT_EQ(Common(state, kBoots), 2);
    EXPECT_EQ(Common(state, kFives), 1);
    EXPECT_EQ(Common(state, kNines), 1);
    EXPECT_FALSE(state.value("halted").toBool());
}

TEST_F(Runner, HostClockReportsAHalt)
{
    const QString image = HaltingImage();
    const QStringList host = {image, QStringLiteral("--clock"), QStringLiteral("host"),
                              QStringLiteral("--state"), QStringLiteral("-")};
    const Outcome unasked =
        Run(host + QStringList{QStringLiteral("--keys"), QStringLiteral("wait:20 On")});
    EXPECT_EQ(unasked.status, 3);
    EXPECT_TRUE(unasked.err.contains("0x00003")) << unasked.err.toStdString();
    EXPECT_TRUE(State(unasked.out).value("halted").toBool());
    EXPECT_EQ(State(unasked.out).value("passes").toInt(), 6);

    const Outcome asked =
        Run(host + QStringList{QStringLiteral("--until-halt"), QStringLiteral("--run-ms"),
                               QStringLiteral("60000")});
    EXPECT_EQ(asked.status, 0) << asked.err.toStdString();
    EXPECT_TRUE(State(asked.out).value("halted").toBool());
}

} // namespace
