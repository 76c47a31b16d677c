// The runner's skip of the time in which the CPU rests: the same arguments
// with and without --no-idle-skip give the same bytes of every output, on
// the calculator firmware and on small programs that sleep.
#include "RunnerTestSupport.h"

#include <Assembler.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using runnertest::Outcome;

// Sleeps until timer 1 wakes it (T1WKEN), counts the wake-ups in common
// RAM and its instructions between them in FSR0, with interrupts off; PSR
// and RELOAD are put in front.
constexpr char kTimerWake[] = R"(
        .reserve 12, 8
WAKES   = 0x40
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#RELOAD
        MOV TRL1,A
        MOV A,#PSR
        MOV T1CON,A             ; the prescaler before the start
        MOV A,#(0x88 | PSR | IE)
        MOV T1CON,A             ; T1WKEN, T1EN
        BSET SYSCON,MS1         ; SLEEP idles
loop:   SLEEP
        INC WAKES
        BCLR INTFLAG,TMR1I
        INC FSR0
        JMP loop
)";

// Key "5" (strobe 1, scan 1) wakes it from SLEEP (MS1 from SYSMODE); timer 1
// counts without T1WKEN and overflows while it sleeps. After each wake it
// counts in FSR1 until timer 1's next request, which shows the timer's
// phase, then waits for the key to go up and sleeps again.
constexpr char kPortWake[] = R"(
        .reserve 12, 8
WAKES   = 0x40
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#0xFF
        MOV PAPU,A
        MOV A,#0x02
        MOV PAWAKE,A            ; scan line 1 wakes
        MOV A,#0x00
        MOV PBDC,A
        MOV A,#0xFD
        MOV PORTB,A             ; strobe line 1 low
        MOV A,#0x80
        MOV KEYCON,A
        MOV A,#3
        MOV TRL1,A
        MOV A,#0x08
        MOV T1CON,A             ; T1EN, prescaler 4: load 16
        MOV A,#SYSMODE
        MOV SYSCON,A
loop:   SLEEP
        INC WAKES
        BCLR INTFLAG,TMR1I
        CLR FSR1
phase:  INC FSR1
        JBC INTFLAG,TMR1I,phase
up:     JBC PORTA,1,up
        JMP loop
)";

// Waits busily for key "5" (strobe 1, scan 1; all strobes low), then idles
// or sleeps (MS1 from SYSMODE) with the key still held: PAWAKE as WAKE
// says (0: the held key's low line wakes nothing), timer 1 waking it
// (T1WKEN) after PSR and RELOAD. Counts the wakes, and those that find the
// key down.
constexpr char kHeldKey[] = R"(
        .reserve 12, 8
WAKES   = 0x40
DOWNS   = 0x41
        .org 0
        LJMP main
        .org 0x20
main:   MOV A,#0xFF
        MOV PAPU,A
        MOV A,#WAKE
        MOV PAWAKE,A
        CLR PBDC
        CLR PORTB               ; every strobe low
        MOV A,#0x80
        MOV KEYCON,A
        MOV A,#RELOAD
        MOV TRL1,A
        MOV A,#PSR
        MOV T1CON,A             ; the prescaler before the start
        MOV A,#(0x88 | PSR)
        MOV T1CON,A             ; T1WKEN, T1EN
first:  JBS PORTA,1,first
        MOV A,#SYSMODE
        MOV SYSCON,A
loop:   SLEEP
        INC WAKES
        BCLR INTFLAG,TMR1I
        JBS PORTA,1,loop
        INC DOWNS
        JMP loop
)";

class IdleSkip : public runnertest::RunnerTest
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Path(const QString& name) const { return folder.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Image(const QString& prefix, const char* program)
    {
        const kv9asm::AssemblyResult result =
            kv9asm::AssembleSource(prefix + QString::fromLatin1(program));
        EXPECT_TRUE(result.ok) << result.errors.join('\n').toStdString();
        QByteArray bytes;
        for (uint16_t w : result.words) {
            bytes.append(char(w & 0xFF));
            bytes.append(char(w >> 8));
        }
        const QString path = Path(QStringLiteral("image%1.kxm").arg(++images));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The outputs of one run: standard output (the LCD text), the state,
    // the picture and, when asked, the trace.
    QList<QByteArray> Outputs(QStringList arguments, bool skip, bool traced)
    {
        const QString tag = skip ? QStringLiteral("skip") : QStringLiteral("spin");
        arguments << QStringLiteral("--lcd-text") << QStringLiteral("--state") << Path("s" + tag)
                  << QStringLiteral("--lcd-png") << Path("p" + tag);
        if (traced)
            arguments << QStringLiteral("--trace") << Path("t" + tag);
        if (!skip)
            arguments << QStringLiteral("--no-idle-skip");
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        QList<QByteArray> outputs{o.out, o.err, Read(Path("s" + tag)), Read(Path("p" + tag))};
        if (traced)
            outputs << Read(Path("t" + tag));
        return outputs;
    }
    void ExpectSameOutputs(const QStringList& arguments, bool traced)
    {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const QList<QByteArray> skipped = Outputs(arguments, true, traced);
        const QList<QByteArray> spun = Outputs(arguments, false, traced);
        ASSERT_EQ(skipped.size(), spun.size());
        for (int i = 0; i < skipped.size(); ++i)
            EXPECT_TRUE(skipped[i] == spun[i]) << "output " << i << " differs";
        EXPECT_FALSE(skipped[2].isEmpty());
    }

    QTemporaryDir folder;
    int images = 0;
};

// The calculator: keys with waits, the cursor's blink over seconds, off
// with SHIFT AC and back with ON, at the default and at odd pass lengths.
TEST_F(IdleSkip, TheCalculatorShowsTheSameWithAndWithoutTheSkip)
{
    const struct
    {
        const char* keys;
        const char* runMs;
        const char* passNs;
        bool traced;
    } cases[] = {
        {"7 wait:5 7 Mul 3 Equ wait:700 AC 1 wait:1300", "600", "250", false},
        {"Shift AC wait:300 5 wait:100 On 9 wait:900", "200", "250", false},
        {"1 Add 2 wait:1234 Equ", "1100", "97", false},
        {"4 wait:600", "700", "40000", false},
        {"2 wait:3 Shift AC wait:30 On", "40", "250", true},
    };
    for (const auto& c : cases)
        ExpectSameOutputs({QStringLiteral("--keys"), QString::fromLatin1(c.keys),
                           QStringLiteral("--run-ms"), QString::fromLatin1(c.runMs),
                           QStringLiteral("--pass-ns"), QString::fromLatin1(c.passNs)},
                          c.traced);
}

// Held keys: the firmware idles between its scans while a key is held, so
// the skip runs with keys down; clicks with no gap or short gaps (the same
// key twice, another key), the cursor keys and a key held into off.
TEST_F(IdleSkip, TheCalculatorWithKeysHeldShowsTheSameWithAndWithoutTheSkip)
{
    const struct
    {
        const char* keys;
        const char* gapMs;
        const char* passNs;
        bool traced;
    } cases[] = {
        {"1 2 Add 3 4 Equ", "50", "250", false},
        {"7 7 8 Mul 9 9 Equ", "0", "250", false},
        {"7 7 8 Add 8 Equ", "5", "97", false},
        {"7 7 Sub 7 Equ", "13", "333", false},
        {"1 2 3 Left Left 4 Right 5 Equ", "0", "250", false},
        {"5 Shift AC 6 On 7", "0", "250", true},
    };
    for (const auto& c : cases)
        ExpectSameOutputs({QStringLiteral("--keys"), QString::fromLatin1(c.keys),
                           QStringLiteral("--gap-ms"), QString::fromLatin1(c.gapMs),
                           QStringLiteral("--run-ms"), QStringLiteral("300"),
                           QStringLiteral("--pass-ns"), QString::fromLatin1(c.passNs)},
                          c.traced);
}

// A program that rests with a key held: idle on timer 1's wakes with the
// key's PAWAKE bit clear, asleep with no wake at all, and (PAWAKE set) the
// key waking the idle CPU at once, so that it never rests.
TEST_F(IdleSkip, RestsWithAKeyHeldAreTheSameWithAndWithoutTheSkip)
{
    const struct
    {
        int sysmode, wake, psr, reload;
        const char* keys;
        const char* passNs;
    } cases[] = {
        {0x12, 0, 0, 9, "5 wait:3 5 wait:7 5", "250"},  {0x12, 0, 2, 3, "5 5 wait:1 5", "97"},
        {0x12, 0, 1, 0, "5 wait:2 5", "40000"},         {0x12, 0x02, 0, 9, "5 wait:3 5", "250"},
        {0x10, 0, 0, 9, "5 wait:3 On wait:2 5", "250"},
    };
    for (const auto& c : cases) {
        const QString image =
            Image(QStringLiteral("SYSMODE = %1\nWAKE = %2\nPSR = %3\nRELOAD = %4\n")
                      .arg(c.sysmode)
                      .arg(c.wake)
                      .arg(c.psr)
                      .arg(c.reload),
                  kHeldKey);
        ExpectSameOutputs({image, QStringLiteral("--keys"), QString::fromLatin1(c.keys),
                           QStringLiteral("--gap-ms"), QStringLiteral("2"),
                           QStringLiteral("--run-ms"), QStringLiteral("20"),
                           QStringLiteral("--pass-ns"), QString::fromLatin1(c.passNs)},
                          true);
    }
}

TEST_F(IdleSkip, TimerOneWakeUpsAreTheSameWithAndWithoutTheSkip)
{
    const struct
    {
        int psr, reload, ie;
        const char* passNs;
    } cases[] = {
        {0, 0, 0, "250"},  {1, 3, 0, "97"},    {2, 9, 0, "250"},
        {3, 1, 0, "1000"}, {0, 2, 0, "40000"}, {0, 1, 0x10, "250"}, // TMR1IE keeps the flag
    };
    for (const auto& c : cases) {
        const QString image = Image(
            QStringLiteral("PSR = %1\nRELOAD = %2\nIE = %3\n").arg(c.psr).arg(c.reload).arg(c.ie),
            kTimerWake);
        ExpectSameOutputs({image, QStringLiteral("--run-ms"), QStringLiteral("60"),
                           QStringLiteral("--pass-ns"), QString::fromLatin1(c.passNs)},
                          true);
    }
}

TEST_F(IdleSkip, PortWakeUpsFromIdleAndSleepAreTheSameWithAndWithoutTheSkip)
{
    for (int sysmode : {0x12, 0x10}) { // MS1 1: idle; MS1 0: asleep
        const QString image = Image(QStringLiteral("SYSMODE = %1\n").arg(sysmode), kPortWake);
        for (const char* passNs : {"250", "333"})
            ExpectSameOutputs({image, QStringLiteral("--keys"),
                               QStringLiteral("5 wait:3 5 wait:7 5 wait:1 On wait:2 5"),
                               QStringLiteral("--run-ms"), QStringLiteral("20"),
                               QStringLiteral("--pass-ns"), QString::fromLatin1(passNs)},
                              true);
    }
}

} // namespace
