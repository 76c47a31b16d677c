// The kv9asm command: options, exit status, and output files that are written
// whole or not at all.
#include "AsmTestSupport.h"
#include "Disassembler.h"
#include "OutputTargets.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The status stays -1, with both texts empty, when the program did not start, crashed or ran out
// of time. No test expects -1, so such a run fails at the status check.
struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

Outcome Kv9asm(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KV9ASM_EXE), args);
    Outcome run;
    // The wait also returns false if the program could not be started. After a timeout the program
    // is still running, and the destructor of QProcess kills it on return.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

using AsmCommand = AsmTempDir;

} // namespace

TEST_F(AsmCommand, AssemblesImageListingAndSymbols)
{
    Write("p.asm", "start: MOV A,#0x12\n       JMP start\n");
    const Outcome run =
        Kv9asm({Path("p.asm"), QStringLiteral("-o"), Path("p.bin"), QStringLiteral("--listing"),
                Path("p.lst"), QStringLiteral("--symbols"), Path("p.sym"), QStringLiteral("--size"),
                QStringLiteral("8"), QStringLiteral("--fill"), QStringLiteral("0xBEEF")});
    EXPECT_EQ(run.status, 0) << run.err;
    // Words are stored low byte first: 4E12 is the MOV, C000 the JMP to address 0, and two fill
    // words BEEF bring the 4 bytes of code up to the size of 8. The length is passed explicitly
    // because the data contains a zero byte, at which a plain string would end.
    EXPECT_EQ(Read("p.bin"), QByteArray("\x12\x4E\x00\xC0\xEF\xBE\xEF\xBE", 8));
    // The JMP is the second word, so the listing shows it at address 1.
    EXPECT_TRUE(Read("p.lst").contains("00001  C000")) << Read("p.lst").constData();
    EXPECT_EQ(Read("p.sym"), QByteArray("start = 0x0\n"));
}

TEST_F(AsmCommand, ErrorsWriteNothingAndKeepOldOutputs)
{
    // The first line is valid and the other two are wrong in different ways. Both must be
    // reported, which shows that assembly goes on after the first error.
    Write("bad.asm", "NOP\nCLR 0x100\nJMP nowhere\n");
    Write("old.bin", "old image");
    const Outcome run = Kv9asm({Path("bad.asm"), QStringLiteral("-o"), Path("old.bin"),
                                QStringLiteral("--listing"), Path("bad.lst")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(Path("bad.asm") + QStringLiteral(":2: error: data address")))
        << run.err;
    EXPECT_TRUE(run.err.contains(Path("bad.asm") + QStringLiteral(":3: error: undefined symbol")))
        << run.err;
    EXPECT_EQ(Read("old.bin"), QByteArray("old image"));
    EXPECT_FALSE(QFile::exists(Path("bad.lst")));
    // The two files are bad.asm and old.bin; a third would be a leftover of the refused run.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

TEST_F(AsmCommand, AHundredErrorsAreListedAndTheRestCounted)
{
    Write("many.asm", QByteArray("CLR 0x100\n").repeated(250));
    const Outcome run = Kv9asm({Path("many.asm"), QStringLiteral("-o"), Path("x.bin")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.count(QStringLiteral(": error: data address")), 100) << run.err;
    EXPECT_TRUE(run.err.contains(Path("many.asm") + QStringLiteral(":100: error:"))) << run.err;
    EXPECT_TRUE(run.err.endsWith(QLatin1String("kv9asm: 150 more error(s) not listed\n"
                                               "kv9asm: 250 error(s); nothing written\n")))
        << run.err;
    EXPECT_FALSE(QFile::exists(Path("x.bin")));
}

// Status 2 stands for a bad command line or a file that cannot be read or written, as against 1
// for errors within the source.
TEST_F(AsmCommand, BadUsageAndUnreadableInputExitWithTwo)
{
    Write("p.asm", "NOP\n");
    // Inputs that are not regular files are refused before they are read: a FIFO without a
    // writer would block, a device never end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.asm")).constData(), 0600), 0);
    const QStringList cases[] = {
        {Path("p.asm")},                                            // no -o
        {Path("missing.asm"), QStringLiteral("-o"), Path("x.bin")}, // unreadable
        {Path("p.asm"), QStringLiteral("-o"), Path("x.bin"), QStringLiteral("--bogus")},
        {Path("p.asm"), QStringLiteral("-o"), Path("x.bin"), QStringLiteral("--fill"),
         QStringLiteral("0x10000")},
        {Path("p.asm"), QStringLiteral("-o"), Path("x.bin"), QStringLiteral("--size"),
         QStringLiteral("lots")},
        {QStringLiteral("--disassemble"), Path("missing.bin")},
        {QStringLiteral("--disassemble"), Path("p.asm"), QStringLiteral("-o"), Path("x.bin")},
        {Path("p.asm"), QStringLiteral("-o"), Path("x.bin"), QStringLiteral("--count"),
         QStringLiteral("3")},
        {Path("p.asm"), QStringLiteral("-o"), Path("no/such/dir/x.bin")}, // unwritable
        {Path("pipe.asm"), QStringLiteral("-o"), Path("x.bin")},
        {QStringLiteral("/dev/zero"), QStringLiteral("-o"), Path("x.bin")},
        {dir_.path(), QStringLiteral("-o"), Path("x.bin")},
        {QStringLiteral("--disassemble"), Path("pipe.asm")},
        {QStringLiteral("--disassemble"), QStringLiteral("/dev/zero")},
    };
    // A program that did block on the FIFO or read the device without end would reach the
    // 60-second limit in Kv9asm and show up as status -1. No case may create x.bin, so one check
    // after the loop covers them all.
    for (const QStringList& args : cases) {
        const Outcome run = Kv9asm(args);
        EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')) << "\n" << run.err;
        EXPECT_TRUE(run.err.startsWith(QLatin1String("kv9asm: error: ")))
            << args.join(QLatin1Char(' ')) << "\n"
            << run.err;
    }
    EXPECT_FALSE(QFile::exists(Path("x.bin")));
}

TEST_F(AsmCommand, HelpAndVersion)
{
    // Help and version are requested output, so they go to standard output with status 0, unlike
    // the usage errors above.
    const Outcome help = Kv9asm({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("--disassemble <IMAGE>"))) << help.out;
    const Outcome version = Kv9asm({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QLatin1String("kv9asm "))) << version.out;
}

TEST_F(AsmCommand, DisassemblyTextColumnReassemblesTheImage)
{
    // JEQ at 0xFFFE targets the upper half; an unknown word and a trailing lone first word.
    Write("p.asm", ".org 0xFFFE\nJEQ A,#1,0x1ABCD\nMOV.RT 0x05,0x06\n.dw 0x0003, 0x5800\n");
    // JEQ takes the two words at 0xFFFE and 0xFFFF, so the instruction after it lies at 0x10000
    // and the addresses pass the 16-bit limit.
    ASSERT_EQ(Kv9asm({Path("p.asm"), QStringLiteral("-o"), Path("p.bin")}).status, 0);
    // The image begins at address 0, so --from skips the words that .org left in front of the
    // code.
    const Outcome run = Kv9asm({QStringLiteral("--disassemble"), Path("p.bin"),
                                QStringLiteral("--from"), QStringLiteral("0xFFFE")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, QStringLiteral("0FFFE: 4901 ABCD  JEQ A,#0x01,0x1ABCD\n"
                                      "10000: A605       MOV.RT 0x05,0x06\n"
                                      "10001: 0003       .dw 0x0003\n"
                                      "10002: 5800       .dw 0x5800\n"));
    // The disassembly carries no .org, so it is put back here; without it the code would be
    // assembled at address 0 and the images would differ.
    QString source = QStringLiteral(".org 0xFFFE\n");
    // Cutting each line at kTextColumn drops the address and the hex words and leaves source text.
    // The empty part after the last newline is skipped.
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        source += line.mid(kv9asm::kTextColumn) + QLatin1Char('\n');
    Write("back.asm", source.toUtf8());
    ASSERT_EQ(Kv9asm({Path("back.asm"), QStringLiteral("-o"), Path("back.bin")}).status, 0);
    EXPECT_EQ(Read("back.bin"), Read("p.bin"));
}

TEST_F(AsmCommand, DisassemblyCountLimitsTheLines)
{
    // Nine bytes make the words 0000, 0001, 0002 and 2BFE and a lone 07. Starting at 1 with a
    // count of 2 prints the second and third words; the odd byte is still reported, although it
    // lies beyond the printed range, and the status stays 0.
    Write("p.bin", QByteArray("\x00\x00\x01\x00\x02\x00\xFE\x2B\x07", 9));
    const Outcome run =
        Kv9asm({QStringLiteral("--disassemble"), Path("p.bin"), QStringLiteral("--from"),
                QStringLiteral("1"), QStringLiteral("--count"), QStringLiteral("2")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("00001: 0001       WDTRST\n00002: 0002       SLEEP\n"));
    EXPECT_TRUE(run.err.contains(QLatin1String("odd length"))) << run.err;
}

// Each output (image, listing, symbols) on every kind of target: written where the path
// leads, the target's kind unchanged; refused with status 2 and the path named, and then
// nothing written anywhere.
TEST_F(AsmCommand, EveryOutputIsWrittenWhereItsPathLeads)
{
    Write("p.asm", "start: MOV A,#0x12\n       JMP start\n");
    // This list, plain and expected below share one order, so an index k means the same output in
    // all three.
    const QStringList outputs = {QStringLiteral("-o"), QStringLiteral("--listing"),
                                 QStringLiteral("--symbols")};
    const char* plain[] = {"p.bin", "p.lst", "p.sym"};
    // Sends output k to the given path and the others to their plain names. With k = -1 no index
    // matches, so all three go to their plain names and the path is unused.
    auto arguments = [&](int k, const QString& path) {
        QStringList args{Path("p.asm")};
        for (int j = 0; j < outputs.size(); ++j)
            args << outputs[j] << (j == k ? path : Path(plain[j]));
        return args;
    };
    // This run supplies the reference bytes. They are read into memory at once, because the plain
    // files are removed before every later run.
    const Outcome reference = Kv9asm(arguments(-1, QString()));
    ASSERT_EQ(reference.status, 0) << reference.err;
    const QByteArray expected[] = {Read("p.bin"), Read("p.lst"), Read("p.sym")};
    for (int k = 0; k < outputs.size(); ++k) {
        outputtargets::ExpectEveryTarget(
            outputs[k].toStdString(), expected[k],
            [&](const QString& path) {
                // Files of the previous run are removed first, so that a plain file found after a
                // refusal can only have been written by the refused run.
                for (const char* name : plain)
                    QFile::remove(Path(name));
                const Outcome run = Kv9asm(arguments(k, path));
                if (run.status != 0) {
                    // One target that cannot be written must hold back the other two outputs as
                    // well, although their own paths are fine.
                    EXPECT_EQ(run.status, 2) << run.err;
                    for (const char* name : plain)
                        EXPECT_FALSE(QFile::exists(Path(name))) << name << " written";
                }
                return outputtargets::WriteOutcome{run.status == 0, run.err};
            },
            [](const QString& path) { return QStringLiteral("cannot write %1: ").arg(path); });
    }
}
