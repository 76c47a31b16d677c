// Inputs that once crashed, hung or ran away with time and memory: each now
// stops at a bound with an error at its line (and no image), or assembles in
// time in proportion to its size. The fixtures are made here, small.
#include "AsmTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using kv9asm::AssemblyResult;

namespace {

AssemblyResult AssembleBad(const QByteArray& source)
{
    AssemblyResult r = kv9asm::AssembleUtf8(source);
    EXPECT_FALSE(r.ok) << source.left(200).toStdString();
    EXPECT_TRUE(r.words.empty());
    return r;
}

// The first error starts with "<inline>:LINE: error: " and holds `text`.
void ExpectFirstError(const AssemblyResult& r, int line, const QString& text)
{
    ASSERT_FALSE(r.errors.isEmpty());
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: ").arg(line)))
        << r.errors[0];
    EXPECT_TRUE(r.errors[0].contains(text)) << r.errors[0];
}

QByteArray Repeat(const char* text, int count)
{
    return QByteArray(text).repeated(count);
}

using AsmFiles = AsmTempDir;

} // namespace

TEST(AsmLimits, ExpressionsNestToABoundedDepth)
{
    const auto nested = [](int depth) {
        return "CLR " + Repeat("(", depth) + "1" + Repeat(")", depth) + "\n";
    };
    EXPECT_EQ(AssembleOk(QString::fromLatin1(nested(256))).words,
              AssembleOk(QStringLiteral("CLR 1")).words);
    ExpectFirstError(AssembleBad("NOP\n" + nested(257)), 2,
                     QStringLiteral("expression nests deeper than 256 parentheses"));
    // Far past the depth that once overflowed the stack.
    ExpectFirstError(AssembleBad(nested(100000)), 1, QStringLiteral("nests deeper than 256"));
    ExpectFirstError(AssembleBad("CLR " + Repeat("(", 100000) + "\n"), 1,
                     QStringLiteral("nests deeper than 256"));
}

TEST(AsmLimits, LongRunsOfUnaryOperatorsTakeNoStack)
{
    const struct
    {
        QByteArray ops;
        qint64 value; // of OPS applied to 5
    } cases[] = {
        {Repeat("~", 200000), 5},    {Repeat("~", 200001), ~qint64(5)}, {Repeat("-", 300001), -5},
        {Repeat("- + ", 100000), 5}, {"-~" + Repeat("+", 100000), 6}, // -(~5) = 6
    };
    for (const auto& c : cases) {
        const AssemblyResult r = AssembleOk(QString::fromLatin1("K = " + c.ops + "5\n"));
        EXPECT_EQ(r.symbols.value(QStringLiteral("K")), c.value) << c.ops.left(8).toStdString();
    }
}

TEST(AsmLimits, LongChainsOfConstantsResolve)
{
    constexpr int kLength = 10000;
    // C0 = C1 + 1 ... : each waits on the next, defined below it.
    QByteArray forward;
    for (int i = 0; i < kLength; ++i)
        forward +=
            QByteArray("C") + QByteArray::number(i) + " = C" + QByteArray::number(i + 1) + " + 1\n";
    AssemblyResult r = AssembleOk(QString::fromLatin1(forward + "C10000 = 0\n.dw C0\n"));
    EXPECT_EQ(r.symbols.value(QStringLiteral("C0")), kLength);
    EXPECT_EQ(r.words, std::vector<uint16_t>{uint16_t(kLength)});

    // Each constant waiting on two later ones: a wide graph, every node settled once.
    QByteArray wide;
    for (int i = 0; i < kLength; ++i)
        wide += "D" + QByteArray::number(i) + " = D" + QByteArray::number(i + 1) + " + D" +
                QByteArray::number(i + 2) + " - D" + QByteArray::number(i + 1) + "\n";
    r = AssembleOk(QString::fromLatin1(wide + "D10000 = 7\nD10001 = 3\n"));
    EXPECT_EQ(r.symbols.value(QStringLiteral("D0")), 7);

    // Closing the chain into a loop: every constant on it is reported, none hangs.
    r = AssembleBad(forward + "C10000 = C0\n");
    EXPECT_EQ(r.errors.size() + r.unlisted, kLength + 1);
    ExpectFirstError(r, 1,
                     QStringLiteral("the value of 'C0' depends on 'C1', which depends on "
                                    "it (circular definition)"));
    EXPECT_TRUE(r.errors.last().contains(QLatin1String("circular"))) << r.errors.last();

    // The end of the chain undefined: the one undefined name is reported where it is used.
    r = AssembleBad(forward);
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('\n'));
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: undefined symbol "
                                                      "'C10000'")
                                           .arg(kLength)))
        << r.errors[0];
}

TEST(AsmLimits, MacroTextIsBounded)
{
    // Each level doubles its parameter: 2^26 copies of "1" before any other bound.
    QByteArray doubling = ".macro M0 p\n.dw p\n.endm\n";
    for (int i = 1; i <= 26; ++i)
        doubling += ".macro M" + QByteArray::number(i) + " p\nM" + QByteArray::number(i - 1) +
                    " p+p\n.endm\n";
    AssemblyResult r = AssembleBad(doubling + "M26 1\n");
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('\n')).left(2000);
    EXPECT_TRUE(r.errors[0].contains(
        QLatin1String("the line is longer than 1048576 characters after macro substitution")))
        << r.errors[0].left(300);

    // Lines just under the bound, expanded often enough to pass the bound on all text.
    const QByteArray body = "; " + QByteArray(1000000, 'x') + "\n";
    r = AssembleBad(".macro BIG\n" + body + ".endm\n" + Repeat("BIG\n", 80) + "NOP\n");
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('\n')).left(2000);
    EXPECT_TRUE(r.errors[0].contains(QLatin1String("exceed 64 Mi characters; stopping here")))
        << r.errors[0].left(300);

    // A line read from the source is held to the same bound, in characters (this one has
    // exactly 1 Mi of them, in 2 MiB).
    const QByteArray wide = QByteArray("; ") + QByteArray("\xC3\xA9").repeated((1 << 20) - 2);
    AssembleOk(QString::fromUtf8(wide + "\nNOP\n"));
    ExpectFirstError(AssembleBad("NOP\n" + wide + "\xC3\xA9\n"), 2,
                     QStringLiteral("the line is longer than 1048576 characters"));

    // Many short lines: the bound on the number of lines.
    r = AssembleBad(".macro E\n" + Repeat("\n", 1000) + ".endm\n.macro F\n" + Repeat("E\n", 100) +
                    ".endm\n" + Repeat("F\n", 11));
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join(QLatin1Char('\n')).left(2000);
    EXPECT_TRUE(r.errors[0].contains(QLatin1String("exceed 1000000 lines"))) << r.errors[0];
}

TEST(AsmLimits, OnlyAsciiDigitsStartNumbers)
{
    // A fullwidth digit in a macro body once hung the expansion; it is no number and no name.
    ExpectFirstError(AssembleBad(".macro M x\nCLR \xEF\xBC\x91\n.endm\nM 1\n"), 2,
                     QString::fromUtf8("unexpected '\xEF\xBC\x91'"));
    ExpectFirstError(AssembleBad(".macro M x\nCLR x\xD9\xA3\n.endm\nM 1\n"), 2,
                     QStringLiteral("unexpected"));
    ExpectFirstError(AssembleBad("CLR \xEF\xBC\x91\n"), 1, QStringLiteral("unexpected"));
}

TEST(AsmLimits, NulBytesAndBadUtf8AreErrorsAtTheirLine)
{
    const struct
    {
        QByteArray source;
        int line;
        const char* message;
    } cases[] = {
        {QByteArray("NOP\n\0\nthis is garbage\n", 22), 2, "the line holds a NUL byte"},
        {QByteArray("NOP\nNOP\0 more\n", 14), 2, "NUL byte"},
        {QByteArray("NOP\n\0", 5), 2, "NUL byte"},
        {"NOP\nNOP ; \x80\n", 2, "not UTF-8"},             // a lone continuation byte
        {"NOP\r\nNOP ; \xC3\r\n", 2, "not UTF-8"},         // a sequence cut off by the line end
        {"CLR 1 ; \xC0\xAF\n", 1, "not UTF-8"},            // an overlong form of '/'
        {"NOP\n\n\nCLR 1 ; \xED\xA0\x80", 4, "not UTF-8"}, // a surrogate
        {"\xFF\xFE\n", 1, "not UTF-8"},
        {".macro M\nNOP ; \xFF\n.endm\nM\n", 2, "not UTF-8"},
    };
    for (const auto& c : cases) {
        const AssemblyResult r = AssembleBad(c.source);
        ExpectFirstError(r, c.line, QLatin1String(c.message));
    }
    // Characters beyond ASCII stay welcome in comments and strings; a leading BOM is skipped.
    const AssemblyResult r =
        AssembleOk(QString::fromUtf8("\xEF\xBB\xBFNOP ; caf\xC3\xA9\n.db \"\xC3\xA9\"\n"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x0000, 0x00E9}));
}

TEST(AsmLimits, AtMostAHundredErrorsAreListedAndTheRestCounted)
{
    // Four nested levels of four calls each: 4^4 * 8 statements past the end of memory.
    QByteArray source = ".macro L0\n" + Repeat("NOP\n", 8) + ".endm\n";
    for (int i = 1; i <= 4; ++i)
        source += ".macro L" + QByteArray::number(i) + "\n" +
                  Repeat("L" + QByteArray::number(i - 1) + "\n", 4) + ".endm\n";
    const AssemblyResult r = AssembleBad(source + "CLR 0x100\n.org 0x3FFFF\nL4\n");
    ASSERT_EQ(r.errors.size(), 100);
    EXPECT_EQ(r.unlisted, 1 + 4 * 4 * 4 * 4 * 8 - 1 - 100); // the first NOP still fits
    // The listed ones are the first in line order.
    EXPECT_TRUE(r.errors[0].contains(QLatin1String(":35: error: data address 0x100")))
        << r.errors[0];
    EXPECT_TRUE(r.errors[1].contains(QLatin1String("1 word(s) at 0x40000 do not fit")))
        << r.errors[1];
    EXPECT_TRUE(r.errors[1].endsWith(QLatin1String("(in macro L0 called at <inline>:12, in macro "
                                                   "L1 called at <inline>:18, in macro L2 called "
                                                   "at <inline>:24, in macro L3 called at "
                                                   "<inline>:30, in macro L4 called at "
                                                   "<inline>:37)")))
        << r.errors[1];
}

TEST(AsmLimits, OverlappingPlacementsAndReservesTakeLinearTime)
{
    // Every .fill covers all of program memory again; every .reserve covers it all.
    const AssemblyResult fills = AssembleBad(Repeat(".org 0\n.fill 0x40000\n", 5000));
    EXPECT_EQ(fills.errors.size() + fills.unlisted, 4999);
    ExpectFirstError(fills, 4, QStringLiteral("word 0x00000 is already placed by <inline>:2"));

    const AssemblyResult reserves =
        AssembleBad(".org 0x100\n.fill 0x3FF00\n" + Repeat(".reserve 0, 0x40000\n", 5000));
    ASSERT_EQ(reserves.errors.size(), 1) << reserves.errors.join(QLatin1Char('\n')).left(500);
    ExpectFirstError(reserves, 2,
                     QStringLiteral("word 0x00100 lies in the words "
                                    "0x00000..0x3FFFF reserved at <inline>:3"));
}

TEST(AsmLimits, MacrosTakeManyParameters)
{
    QByteArray params, body, args;
    for (int i = 0; i < 20000; ++i) {
        params += (i ? "," : "") + QByteArray("p") + QByteArray::number(i);
        body += "+p" + QByteArray::number(i);
        args += (i ? "," : "") + QByteArray::number(i % 2);
    }
    const AssemblyResult r = AssembleOk(
        QString::fromLatin1(".macro M " + params + "\nK = 0" + body + "\n.endm\nM " + args + "\n"));
    EXPECT_EQ(r.symbols.value(QStringLiteral("K")), 10000);
}

TEST_F(AsmFiles, IncludesAreRegularFilesOfBoundedSize)
{
    const QString fifo = Path("pipe.asm");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile big(Path("big.asm"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize((qint64(16) << 20) + 1)); // sparse: nothing is written
    big.close();
    const QString exact = Write("exact.asm", "NOP\n");

    const struct
    {
        QString name;
        const char* problem;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "cannot read \"/dev/zero\": it is not a regular file"},
        {fifo, "it is not a regular file (a FIFO, device or socket)"},
        {dir_.path(), "it is a folder"},
        {big.fileName(), "it is larger than 16 MiB"},
        {Path("missing.asm"), "no such file"},
    };
    for (const auto& c : cases) {
        const AssemblyResult r = AssembleBad(".include \"" + c.name.toUtf8() + "\"\n");
        ExpectFirstError(r, 1, QLatin1String(c.problem));
        EXPECT_TRUE(r.errors[0].contains(c.name)) << r.errors[0];
    }
    AssembleOk(QStringLiteral(".include \"%1\"").arg(exact));

    // The main file is held to the same rules.
    for (const QString& path : {fifo, dir_.path(), big.fileName()}) {
        const AssemblyResult r = kv9asm::AssembleFile(path);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1);
        EXPECT_TRUE(r.errors[0].startsWith(path + QStringLiteral(": error: cannot read: ")))
            << r.errors[0];
    }
}

TEST_F(AsmFiles, IncludesAreBoundedInNumber)
{
    // Three includes of itself per file: 3^16 files before the depth bound alone stopped it.
    const QString self =
        Write("self.asm", ".include \"self.asm\"\n.include \"self.asm\"\n.include \"self.asm\"\n");
    const AssemblyResult r = kv9asm::AssembleFile(self);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors.size(), 100);
    EXPECT_GT(r.unlisted, 0);
    // Each file read adds at most its three lines' errors.
    EXPECT_LE(r.errors.size() + r.unlisted, 3 * 1025);

    // A file that includes several others, each once, is fine however many there are.
    QByteArray list;
    for (int i = 0; i < 1024; ++i) {
        const QByteArray name = "part" + QByteArray::number(i) + ".asm";
        Write(name.constData(), "NOP\n");
        list += ".include \"" + name + "\"\n";
    }
    const AssemblyResult parts = kv9asm::AssembleFile(Write("parts.asm", list));
    EXPECT_TRUE(parts.ok) << parts.errors.value(0);
    EXPECT_EQ(parts.words.size(), 1024u);
    const AssemblyResult more =
        kv9asm::AssembleFile(Write("more.asm", list + list.left(list.indexOf('\n') + 1)));
    EXPECT_FALSE(more.ok);
    ASSERT_EQ(more.errors.size(), 1);
    EXPECT_TRUE(more.errors[0].contains(QLatin1String(":1025: error: .include \"part0.asm\" is "
                                                      "one more than the 1024 files")))
        << more.errors[0];
}
