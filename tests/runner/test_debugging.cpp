// The runner as a firmware debugger: breakpoints end the run before the
// instruction at their address, watches report every change of a data cell
// in the trace and on standard error, a symbol file labels the trace, and
// --result prints the calculator's shown result or exits 4.
#include "RunnerTestSupport.h"

#include <Assembler.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

namespace {

using runnertest::Outcome;

// Counts in a loop: a call writes common RAM, an indirect write reaches
// bank 3, FSR0 counts up.
constexpr char kCounter[] = R"(
        .reserve 12, 8
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#3
        MOV BSR1,A
        MOV A,#0x90
        MOV FSR1,A
loop:   INC FSR0
        CALL bump
        JBC FSR0,2,loop
        MOV A,FSR0
        MOV INDF1,A             ; bank 3, 0x90
        JMP loop
bump:   INC 0x42
        RET
)";

class Debugging : public runnertest::FileRunnerTest
{
protected:
    void SetUp() override
    {
        FileRunnerTest::SetUp();
        image = Image(kCounter, &symbols);
        ASSERT_TRUE(
            Write(Path(QStringLiteral("counter.sym")), kv9asm::SymbolTableText(symbols).toUtf8()));
    }

    QString Hex(const char* symbol) const
    {
        return QStringLiteral("0x") + QString::number(symbols.value(symbol), 16);
    }
    // A program address as the runner writes it: 0x and five digits.
    static QByteArray Address(int64_t at) { return "0x" + Digits(at); }
    // The five digits with which a trace line starts.
    static QByteArray Digits(int64_t at)
    {
        return QByteArray::number(qlonglong(at), 16).toUpper().rightJustified(5, '0');
    }
    QJsonObject State() const
    {
        return QJsonDocument::fromJson(Read(Path(QStringLiteral("s.json")))).object();
    }

    QString image;
    QMap<QString, qint64> symbols;
};

TEST_F(Debugging, ABreakpointStopsBeforeItsInstruction)
{
    const struct
    {
        QStringList breaks;
        const char* stopAt; // the label reached first
    } cases[] = {
        {{QStringLiteral("bump")}, "bump"},
        {{QStringLiteral("loop"), QStringLiteral("bump")}, "loop"},
        {{QStringLiteral("bump"), QStringLiteral("main")}, "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breaks.join(' ').toStdString());
        QStringList arguments{image,
                              QStringLiteral("--state"),
                              Path("s.json"),
                              QStringLiteral("--trace"),
                              Path("t.txt"),
                              QStringLiteral("--keys"),
                              QStringLiteral("5 5 5")};
        for (const QString& label : c.breaks)
            arguments << QStringLiteral("--break") << Hex(label.toLatin1().constData());
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        const int64_t at = symbols.value(c.stopAt);
        EXPECT_EQ(State().value("pc").toInt(), at);
        EXPECT_TRUE(o.err.contains("stopped at breakpoint at " + Address(at)))
            << o.err.toStdString();
        // The instruction at the breakpoint has not run: it is not traced.
        for (const QByteArray& line : Read(Path("t.txt")).split('\n'))
            EXPECT_FALSE(line.startsWith(Digits(at))) << line.toStdString();
    }
    // Never reached: the run goes to its end.
    const Outcome whole = Run({image, QStringLiteral("--break"), QStringLiteral("0x1FFFF"),
                               QStringLiteral("--max-passes"), QStringLiteral("5000")});
    EXPECT_EQ(whole.status, 0);
    EXPECT_FALSE(whole.err.contains("stopped")) << whole.err.toStdString();
}

TEST_F(Debugging, WatchesReportEveryChangeInTheTraceAndOnStandardError)
{
    const struct
    {
        const char* cell;
        const char* first;
    } cases[] = {
        {"0x42", "watch 0x42 written at 0x"},     // common RAM, by the call
        {"3:0x90", "watch 3:0x90 written at 0x"}, // banked, through INDF1
        {"0x01", "watch 0x01 written at 0x"},     // FSR0, a register
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const Outcome o = Run({image, QStringLiteral("--watch"), QString::fromLatin1(c.cell),
                               QStringLiteral("--trace"), Path("t.txt"),
                               QStringLiteral("--max-passes"), QStringLiteral("400")});
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        const QByteArray trace = Read(Path("t.txt"));
        EXPECT_TRUE(o.err.contains(c.first)) << o.err.toStdString();
        // Each report once on standard error and once in the trace.
        const int reports = o.err.count(QByteArray("watch ") + c.cell);
        EXPECT_GT(reports, 3);
        EXPECT_EQ(trace.count(QByteArray("; watch ") + c.cell), reports);
    }
    // The watch on 0x42 follows the counter: 0x00 -> 0x01, 0x01 -> 0x02, ...
    const Outcome o = Run({image, QStringLiteral("--watch"), QStringLiteral("0x42"),
                           QStringLiteral("--max-passes"), QStringLiteral("200")});
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(o.err.contains(QStringLiteral("watch 0x42 written at %1: 0x%2 -> 0x%3")
                                       .arg(QString::fromLatin1(Address(symbols.value("bump"))))
                                       .arg(k, 2, 16, QLatin1Char('0'))
                                       .arg(k + 1, 2, 16, QLatin1Char('0'))
                                       .toUtf8()))
            << o.err.toStdString();
    // Outputs are those of the run without the watch.
    const Outcome plain = Run({image, QStringLiteral("--max-passes"), QStringLiteral("200"),
                               QStringLiteral("--state"), QStringLiteral("-")});
    const Outcome watched = Run({image, QStringLiteral("--max-passes"), QStringLiteral("200"),
                                 QStringLiteral("--state"), QStringLiteral("-"),
                                 QStringLiteral("--watch"), QStringLiteral("0x42")});
    EXPECT_EQ(plain.out, watched.out);
}

TEST_F(Debugging, SymbolsLabelTheTrace)
{
    const Outcome o =
        Run({image, QStringLiteral("--symbols"), Path("counter.sym"), QStringLiteral("--trace"),
             Path("t.txt"), QStringLiteral("--max-passes"), QStringLiteral("30")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QByteArray> lines = Read(Path("t.txt")).split('\n');
    for (const char* label : {"main", "loop", "bump"}) {
        const int at = lines.indexOf(QByteArray(label) + ':');
        ASSERT_GE(at, 0) << label;
        ASSERT_LT(at + 1, lines.size());
        EXPECT_TRUE(lines[at + 1].startsWith(Digits(symbols.value(label)))) << label;
    }

    ASSERT_TRUE(Write(Path("bad.sym"), "main = 0x20\nthis is no symbol\n"));
    const Outcome bad = Run({image, QStringLiteral("--symbols"), Path("bad.sym")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("line 2")) << bad.err.toStdString();
}

TEST_F(Debugging, BadBreakAndWatchArguments)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--break"), QStringLiteral("0x20000")},
          QStringList{QStringLiteral("--break"), QStringLiteral("loop")},
          QStringList{QStringLiteral("--watch"), QStringLiteral("0x100")},
          QStringList{QStringLiteral("--watch"), QStringLiteral("65:0x90")},
          QStringList{QStringLiteral("--watch"), QStringLiteral("3:0x44")},
          QStringList{QStringLiteral("--break"), QStringLiteral("0x20"), QStringLiteral("--clock"),
                      QStringLiteral("host")}}) {
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2) << arguments.join(' ').toStdString();
    }
}

// The calculator's shown result with all 16 digits.
TEST_F(Debugging, ResultPrintsTheShownResultOrExits4)
{
    const struct
    {
        const char* keys;
        const char* text;
    } exact[] = {
        {"1 2 Add 3 4 Equ", "46"},
        {"1 Div 3 Equ", "0.3333333333333333"},
        {"2 Div 3 Equ", "0.6666666666666667"},
        {"Sub 1 2 3 4 5 6 7 8 Mul 1 0 0 0 0 0 0 0 0 0 Equ", "-1.2345678E16"},
    };
    for (const auto& c : exact) {
        SCOPED_TRACE(c.keys);
        const Outcome o = Run(
            {QStringLiteral("--keys"), QString::fromLatin1(c.keys), QStringLiteral("--result")});
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_EQ(o.out, QByteArray(c.text) + '\n');
    }
    // sin(30 degrees) + ln(100) = 0.5 + 2 ln 10, within a unit of the 16th digit.
    const Outcome f =
        Run({QStringLiteral("--keys"), QStringLiteral("Sin 3 0 RPar Add Ln 1 0 0 RPar Equ"),
             QStringLiteral("--result")});
    ASSERT_EQ(f.status, 0) << f.err.toStdString();
    EXPECT_TRUE(f.out.startsWith("5.10517018598809")) << f.out.toStdString();
    EXPECT_EQ(f.out.trimmed().size(), 17); // 16 digits and the point
    const long double reference = 0.5L + 2.0L * std::log(10.0L);
    EXPECT_LE(std::fabs(std::strtold(f.out.constData(), nullptr) - reference), 1.5e-15L);

    const struct
    {
        QStringList arguments;
        const char* why;
    } none[] = {
        {{QStringLiteral("--keys"), QStringLiteral("1 Div 0 Equ")}, "error"},
        {{QStringLiteral("--keys"), QStringLiteral("1 2 Add 3")}, "not yet computed"},
        {{QStringLiteral("--keys"), QStringLiteral("1 2 Add 3 Equ 4")}, "not yet computed"},
        {{QStringLiteral("--max-passes"), QStringLiteral("10")}, "not the calculator firmware"},
        {{image}, "not the calculator firmware"},
    };
    for (const auto& c : none) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = Run(c.arguments + QStringList{QStringLiteral("--result")});
        EXPECT_EQ(o.status, 4);
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_TRUE(o.err.contains("no result")) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.why)) << o.err.toStdString();
    }
}

} // namespace
