// The emulator as a user meets it: the real executable in an X server, keys
// clicked with real pointer events and typed with real key events, the
// clipboard shared with another program, the screen read back. Every run
// keeps its settings and memory in a folder of its own.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

QString g_display;
QProcess* g_server = nullptr;

// The start-size scale of the window: faceplate value v shows as
// int(v * 671 / 2039 + 0.5).
int Scaled(int v)
{
    return int(v * (671.0 / 2039.0) + 0.5);
}

QRect ScaledRect(int left, int top, int width, int height)
{
    return QRect(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

// Lets this process serve the X server (its clipboard among others) while
// it waits.
void Wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        Wait(20);
    }
    return true;
}

QImage GrabScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QImage GrabLcd()
{
    return GrabScreen(ScaledRect(80, 375, 770, 312));
}

// The emulated LCD is drawn dark on white; the faceplate's printed sample
// display under it is not, so a mostly white region is the live LCD.
bool IsLiveLcd(const QImage& image)
{
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 224)
                ++light;
    return light > image.width() * image.height() * 9 / 10;
}

int DarkPixels(const QImage& image, int fromRow)
{
    int dark = 0;
    for (int y = fromRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                ++dark;
    return dark;
}

// The lower half of the LCD: the result.
QImage ResultArea(const QImage& lcd)
{
    return lcd.copy(0, lcd.height() / 2, lcd.width(), lcd.height() - lcd.height() / 2);
}

QString Xdotool()
{
    return QStandardPaths::findExecutable("xdotool");
}

QString RunTool(const QString& tool, const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", g_display);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    const bool done =
        p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool Xdo(const QStringList& args)
{
    bool ok = false;
    RunTool(Xdotool(), args, &ok);
    return ok;
}

// Key caps on the full-size faceplate: left, top, width, height.
struct Cap
{
    int left, top, width, height;
};
const Cap kKey1 = {77, 1738, 128, 97};
const Cap kKeyAdd = {563, 1738, 125, 96};
const Cap kKey2 = {242, 1739, 126, 100};
const Cap kKeyEqu = {725, 1880, 124, 98};
const Cap kKeyOn = {742, 916, 108, 61};

void ClickKey(const Cap& r)
{
    const QRect key = ScaledRect(r.left, r.top, r.width, r.height);
    ASSERT_TRUE(Xdo({"mousemove", QString::number(key.center().x()),
                     QString::number(key.center().y()), "click", "1"}));
    // Leave the firmware time to take the key (a click holds it 50 ms).
    Wait(250);
}

// Types on the PC keyboard, one key at a time, as a user would.
void Type(const QString& text)
{
    ASSERT_TRUE(Xdo({"type", "--delay", "120", text}));
    Wait(300);
}

void PressKeys(const QString& keys)
{
    ASSERT_TRUE(Xdo({"key", "--delay", "120", keys}));
    Wait(300);
}

// The whole screen as a file, to look at after a failure.
QString SaveScreen()
{
    const QString path =
        QDir::temp().filePath(QString("kv9emu-e2e-%1.png").arg(QCoreApplication::applicationPid()));
    GrabScreen(QRect(0, 0, 1024, 2100)).save(path);
    return path;
}

// One run of the emulator with its own settings and data folders.
class Emulator
{
public:
    explicit Emulator(const QString& home) : m_home(home) {}
    ~Emulator()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString ConfigFile() const { return m_home + "/config/kv9emu/kv9emu.conf"; }
    QString MemoryFile() const { return m_home + "/data/kv9emu/kv9emu/memory.kv9m"; }
    QString MemoryFolder() const { return QFileInfo(MemoryFile()).absolutePath(); }

    void UsePcKeyMap() { UseKeyMap("PC"); }
    void UseClassicKeyMap() { UseKeyMap("Classic"); }
    void UseKeyMap(const char* name)
    {
        QDir().mkpath(QFileInfo(ConfigFile()).absolutePath());
        QFile file(ConfigFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[window]\nkeyMap=") + name + "\n");
    }

    // Starts it and waits until the LCD covers the faceplate and, with
    // `firmwareCursor`, the built-in firmware shows its cursor.
    // The display scale of the emulator's screen (QT_SCALE_FACTOR); 1: none.
    void UseScale(double scale) { m_scale = scale; }
    // The emulator runs on another X server than the one this test reads.
    void OnAnotherScreen() { m_onThisScreen = false; }

    void Start(const QStringList& args = {}, bool firmwareCursor = true,
               const QString& loggingRules = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", g_display);
        if (m_scale != 1.0)
            env.insert("QT_SCALE_FACTOR", QString::number(m_scale));
        if (loggingRules.isEmpty())
            env.remove("QT_LOGGING_RULES");
        else
            env.insert("QT_LOGGING_RULES", loggingRules);
        env.insert("QT_QPA_PLATFORM", "xcb");
        // No GL: the window draws none, and a sanitizer-built one would see the software
        // driver's leak at exit.
        env.insert("QT_XCB_GL_INTEGRATION", "none");
        env.insert("XDG_CONFIG_HOME", m_home + "/config");
        env.insert("XDG_DATA_HOME", m_home + "/data");
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(QFileInfo(KV9EMU_PATH).absolutePath());
        m_process.start(QStringLiteral(KV9EMU_PATH), args);
        ASSERT_TRUE(m_process.waitForStarted(10000));
        if (m_onThisScreen) {
            QImage lcd;
            ASSERT_TRUE(WaitFor(
                [&] {
                    lcd = GrabLcd();
                    return IsLiveLcd(lcd) && (!firmwareCursor || DarkPixels(lcd, 0) > 0);
                },
                5000))
                << "the LCD never showed the firmware's cursor; the screen is in "
                << SaveScreen().toStdString() << "\n"
                << m_process.readAllStandardError().toStdString();
        } else {
            // Another X server's screen cannot be read here: the window shown
            // is enough.
            ASSERT_TRUE(WaitFor(
                [&] {
                    return !RunTool(Xdotool(), {"search", "--onlyvisible", "--pid",
                                                QString::number(m_process.processId())})
                                .isEmpty();
                },
                5000));
            Wait(300);
        }
        // The window takes the keyboard.
        const QString window =
            RunTool(Xdotool(), {"search", "--pid", QString::number(m_process.processId())});
        m_window = window.split('\n').value(0);
        ASSERT_FALSE(m_window.isEmpty());
        Xdo({"windowfocus", "--sync", m_window});
        Wait(100);
    }

    QString Window() const { return m_window; }

    // Ends it as a desktop session does; the emulator closes its window and
    // keeps its memory.
    void Stop()
    {
        m_process.terminate();
        ASSERT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
        m_log = QString::fromUtf8(m_process.readAllStandardError()).split('\n');
    }

    // The diagnostic lines of the run (after Stop).
    const QStringList& Log() const { return m_log; }

private:
    QString m_home;
    double m_scale = 1.0;
    bool m_onThisScreen = true;
    QProcess m_process;
    QString m_window;
    QStringList m_log;
};

class WindowE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_server)
            GTEST_SKIP() << "Xvfb is not installed";
        if (Xdotool().isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(home.isValid());
    }

    // The result as "Copy result" (Ctrl+C in the PC map) puts it on the
    // clipboard.
    QString CopiedResult()
    {
        QGuiApplication::clipboard()->setText("nothing copied");
        Wait(100);
        PressKeys("ctrl+c");
        QString text;
        WaitFor(
            [&] {
                text = QGuiApplication::clipboard()->text();
                return text != "nothing copied";
            },
            3000);
        return text;
    }

    // The copied result once it is `expected`: the keys may still be being
    // played (a loaded machine plays them late), so it is asked again
    // until then.
    QString ResultOnceItIs(const QString& expected)
    {
        QString result;
        WaitFor(
            [&] {
                result = CopiedResult();
                return result == expected;
            },
            6000);
        return result;
    }

    QTemporaryDir home;
};

TEST_F(WindowE2E, KeysClickedOnTheFaceplateComputeOnTheLcd)
{
    Emulator emulator(home.path());
    emulator.Start();
    const QImage before = GrabLcd();
    const int resultRow = before.height() / 2;
    EXPECT_EQ(DarkPixels(before, resultRow), 0) << "a result is shown before any key";

    // 1 + 2 =
    for (const Cap& cap : {kKey1, kKeyAdd, kKey2, kKeyEqu})
        ClickKey(cap);
    Wait(300);
    const QImage after = GrabLcd();

    EXPECT_NE(before, after);
    EXPECT_GT(DarkPixels(after, resultRow), 0) << "no result in the lower half of the LCD";
    emulator.Stop();
}

TEST_F(WindowE2E, TypingInThePcMapAndCopyingTheResult)
{
    Emulator emulator(home.path());
    emulator.UsePcKeyMap();
    emulator.Start();
    // The shifted characters come with Shift held, as xdotool types them.
    Type("12*(3+4)");
    PressKeys("Return");
    EXPECT_EQ(ResultOnceItIs("84"), "84");
    // Backspace deletes, Escape clears.
    Type("9-4");
    PressKeys("BackSpace");
    Type("5=");
    EXPECT_EQ(ResultOnceItIs("4"), "4");
    // Typed faster than a click lasts: every key counts, the doubled ones
    // too.
    PressKeys("Escape");
    ASSERT_TRUE(Xdo({"type", "--delay", "15", "100+11="}));
    Wait(1200);
    EXPECT_EQ(ResultOnceItIs("111"), "111");
    emulator.Stop();
}

// A new user's first typing, in the map a first start has: expressions as
// written, corrections with Backspace, then Enter; the result as the
// display shows it (Ctrl+C).
TEST_F(WindowE2E, ANewUsersFirstTypingsGiveTheRightResults)
{
    Emulator emulator(home.path());
    emulator.Start();
    struct
    {
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"2+3", "5"},
        {"2*3", "6"},
        {"9-4", "5"},
        {"2^10-1000/8", "899"},
        {"sin(30)+ln(100)", "5.105170186"},
        {"sqrt(2)", "1.414213562"},
        {"(1+2)*3", "9"},
        {"1e-5*2", "0.00002"},
        {"2+4\b3", "5"},       // the 4 deleted
        {"sinh\b(30)", "0.5"}, // a letter of the name taken back
        {"2*pi", "6.283185307"},
    };
    for (const auto& c : cases) {
        PressKeys("Escape");
        const QStringList parts = QString(c.typed).split('\b');
        for (int k = 0; k < parts.size(); ++k) {
            if (k > 0)
                PressKeys("BackSpace");
            Type(parts[k]);
        }
        PressKeys("Return");
        EXPECT_EQ(ResultOnceItIs(c.shown), c.shown) << c.typed;
    }
    emulator.Stop();
}

// 21 keys typed within a few milliseconds: the clicks are queued and
// played in order, 50 ms each, while the window goes on drawing.
TEST_F(WindowE2E, ABurstOfKeysIsPlayedInOrder)
{
    Emulator emulator(home.path());
    emulator.UsePcKeyMap();
    emulator.Start();
    ASSERT_TRUE(Xdo({"type", "--delay", "1", "1234567890+987654321="}));
    Wait(2000);
    EXPECT_EQ(ResultOnceItIs("2222222211"), "2222222211");
    emulator.Stop();
}

TEST_F(WindowE2E, PasteOfAnExpressionComputesItsResult)
{
    Emulator emulator(home.path());
    emulator.UsePcKeyMap();
    emulator.Start();
    // This program owns the clipboard and answers the emulator's request
    // while it waits.
    QGuiApplication::clipboard()->setText("2^10-1000/8=");
    Wait(100);
    PressKeys("ctrl+v");
    Wait(1500); // 12 clicks of 50 ms, and the firmware's evaluation
    EXPECT_EQ(ResultOnceItIs("899"), "899");
    emulator.Stop();
}

// Shift down, 8 down (the Classic map reads `*`: ON), Shift up, 8 up: the ON
// key is drawn released again.
TEST_F(WindowE2E, ReleasingShiftFirstStillReleasesTheKey)
{
    Emulator emulator(home.path());
    emulator.UseClassicKeyMap();
    emulator.Start();
    const QRect on = ScaledRect(kKeyOn.left, kKeyOn.top, kKeyOn.width, kKeyOn.height);
    const QImage released = GrabScreen(on);
    ASSERT_TRUE(Xdo({"keydown", "shift"}));
    ASSERT_TRUE(Xdo({"keydown", "8"}));
    Wait(200);
    EXPECT_NE(GrabScreen(on), released) << "ON is not drawn pressed";
    ASSERT_TRUE(Xdo({"keyup", "shift"}));
    Wait(100);
    ASSERT_TRUE(Xdo({"keyup", "8"}));
    EXPECT_TRUE(WaitFor([&] { return GrabScreen(on) == released; }, 2000))
        << "ON stays drawn pressed";
    emulator.Stop();
}

// The Menu key: the window system sends a context menu event of its own
// besides the key's press and release; one menu opens over the LCD, and
// stays open.
TEST_F(WindowE2E, TheMenuKeyOpensTheMenuOverTheLcd)
{
    Emulator emulator(home.path());
    emulator.Start();
    ASSERT_TRUE(Xdo({"mousemove", "600", "900"})); // away from the window
    const QRect lcd = ScaledRect(80, 375, 770, 312);
    const QRect underMenu(lcd.center(), QSize(lcd.width() / 2 - 4, lcd.height() / 2 - 4));
    const QImage closed = GrabScreen(underMenu);
    PressKeys("Menu");
    Wait(300);
    EXPECT_NE(GrabScreen(underMenu), closed) << "no menu over the LCD";
    PressKeys("Escape");
    EXPECT_TRUE(WaitFor([&] { return GrabScreen(underMenu) == closed; }, 2000));
    emulator.Stop();
}

TEST_F(WindowE2E, TheWidthSnapsToTheFaceplateAfterAResize)
{
    Emulator emulator(home.path());
    emulator.Start();
    ASSERT_TRUE(Xdo({"windowsize", emulator.Window(), "700", "1000"}));
    // 1000 high: the faceplate is int(929 * 1000 / 2039 + 0.5) = 456 wide.
    QString geometry;
    EXPECT_TRUE(WaitFor(
        [&] {
            geometry = RunTool(Xdotool(), {"getwindowgeometry", emulator.Window()});
            return geometry.contains("Geometry: 456x1000");
        },
        3000))
        << geometry.toStdString();
    emulator.Stop();
}

// A screen of 1280 x 1024 with a window manager (openbox), in an X server
// of its own for the tests below; the tests run while it exists.
class ManagedScreen
{
public:
    ManagedScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty())
            return;
        m_display = QString(":%1").arg(g_display.mid(1).toInt() + 1);
        m_server.start(
            xvfb, {m_display, "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"});
        const QString socket = "/tmp/.X11-unix/X" + m_display.mid(1);
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(50);
        if (!m_server.waitForStarted(5000) || !QFileInfo::exists(socket))
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        m_manager.setProcessEnvironment(env);
        m_manager.start(openbox, QStringList());
        if (!m_manager.waitForStarted(5000))
            return;
        QThread::msleep(500);
        m_previous = g_display;
        g_display = m_display;
        m_ready = true;
    }
    ~ManagedScreen()
    {
        if (m_ready)
            g_display = m_previous;
        for (QProcess* p : {&m_manager, &m_server})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                p->waitForFinished(5000);
            }
    }
    bool Ready() const { return m_ready; }

private:
    QString m_display, m_previous;
    QProcess m_server, m_manager;
    bool m_ready = false;
};

// The window's client area and its frame's extents (left, right, top,
// bottom) as the X server has them.
struct tPlacement
{
    QRect client;
    int left = 0, right = 0, top = 0, bottom = 0;
    QRect Frame() const { return client.adjusted(-left, -top, right, bottom); }
};

tPlacement Placement(const QString& window)
{
    tPlacement p;
    const QString info = RunTool("xwininfo", {"-id", window});
    auto value = [&](const char* label) {
        const QRegularExpression re(QString(label) + ":\\s+(-?\\d+)");
        return re.match(info).captured(1).toInt();
    };
    p.client = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    const QStringList extents = RunTool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})
                                    .section('=', 1)
                                    .split(',', Qt::SkipEmptyParts);
    if (extents.size() == 4) {
        p.left = extents[0].trimmed().toInt();
        p.right = extents[1].trimmed().toInt();
        p.top = extents[2].trimmed().toInt();
        p.bottom = extents[3].trimmed().toInt();
    }
    return p;
}

// Under a window manager: the frame dragged at its bottom edge, the width
// snaps to the faceplate and the frame's top-left corner stays where it was.
TEST_F(WindowE2E, TheSnapKeepsTheFrameWhereItWasUnderAWindowManager)
{
    ManagedScreen screen;
    if (!screen.Ready())
        GTEST_SKIP() << "no second Xvfb with openbox";
    Emulator emulator(home.path());
    emulator.OnAnotherScreen();
    emulator.Start();
    // Where a first start puts it: the frame at the screen's top-left.
    Wait(500);
    const tPlacement before = Placement(emulator.Window());
    ASSERT_GT(before.top, 0) << "no frame from the window manager";
    const QPoint edge(before.client.center().x(), before.client.bottom() + 1 + before.bottom / 2);
    // Pressed on the frame's bottom edge, dragged down in steps, let go.
    QStringList drag{"mousemove",
                     QString::number(edge.x()),
                     QString::number(edge.y()),
                     "sleep",
                     "0.3",
                     "mousedown",
                     "1",
                     "sleep",
                     "0.3"};
    // Dragged down in steps, with a pause on the way as a hand makes; then
    // let go and moved away.
    for (int step = 1; step <= 5; ++step)
        drag << "mousemove" << QString::number(edge.x() + 8 * step)
             << QString::number(edge.y() + 25 * step) << "sleep" << (step == 3 ? "0.5" : "0.1");
    drag << "sleep"
         << "0.3"
         << "mouseup"
         << "1"
         << "sleep"
         << "0.2"
         << "mousemove"
         << "640"
         << "1000";
    ASSERT_TRUE(Xdo(drag));
    tPlacement after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = Placement(emulator.Window());
            return after.client.height() > before.client.height() &&
                   after.client.width() == int(929 * (after.client.height() / 2039.0) + 0.5);
        },
        3000))
        << "before " << before.client.x() << "," << before.client.y() << " "
        << before.client.width() << "x" << before.client.height() << " frame " << before.top << "/"
        << before.bottom << ", after " << after.client.width() << "x" << after.client.height();
    Wait(300);
    after = Placement(emulator.Window());
    EXPECT_EQ(after.Frame().topLeft(), before.Frame().topLeft())
        << after.Frame().x() << "," << after.Frame().y() << " was " << before.Frame().x() << ","
        << before.Frame().y();
    EXPECT_GE(after.Frame().y(), 0) << "the title bar above the screen";
    emulator.Stop();
}

// On a 1280 x 1024 screen at display scales 1, 1.5 and 2 the first window
// and every zoom the keys reach fit the screen, frame included.
TEST_F(WindowE2E, TheWindowAndItsZoomsFitTheScreenAtEveryScale)
{
    ManagedScreen screen;
    if (!screen.Ready())
        GTEST_SKIP() << "no second Xvfb with openbox";
    const QRect desktop(0, 0, 1280, 1024);
    for (double scale : {1.0, 1.5, 2.0}) {
        QTemporaryDir own;
        Emulator emulator(own.path());
        emulator.UseScale(scale);
        emulator.OnAnotherScreen();
        emulator.Start();
        Wait(500);
        tPlacement p = Placement(emulator.Window());
        EXPECT_TRUE(desktop.contains(p.Frame()))
            << scale << ": " << p.Frame().y() << "+" << p.Frame().height();
        // Ctrl+= as far as it goes.
        for (int step = 0; step < 6; ++step)
            PressKeys("ctrl+equal");
        Wait(500);
        p = Placement(emulator.Window());
        EXPECT_TRUE(desktop.contains(p.Frame()))
            << scale << " zoomed: " << p.Frame().x() << "," << p.Frame().y() << " "
            << p.Frame().width() << "x" << p.Frame().height();
        emulator.Stop();
    }
}

// Store, close, start again: RCL shows what was stored. A damaged file: a
// cold start, with one diagnostic line that says so.
TEST_F(WindowE2E, TheMemoryIsKeptWhileTheWindowIsClosed)
{
    QImage seven;
    {
        Emulator emulator(home.path());
        emulator.UsePcKeyMap();
        emulator.Start();
        Type("7=");
        seven = ResultArea(GrabLcd());
        PressKeys("m"); // M+
        emulator.Stop();
        EXPECT_TRUE(QFileInfo::exists(emulator.MemoryFile()));
    }
    {
        // A run that only starts and closes keeps it as well.
        Emulator emulator(home.path());
        emulator.Start();
        emulator.Stop();
    }
    {
        Emulator emulator(home.path());
        emulator.UsePcKeyMap();
        emulator.Start();
        Type("rm"); // RCL M
        EXPECT_TRUE(WaitFor([&] { return ResultArea(GrabLcd()) == seven; }, 3000))
            << "RCL M does not show 7";
        EXPECT_EQ(ResultOnceItIs("7"), "7");
        emulator.Stop();
    }

    // Damaged: cut short.
    {
        QFile file(Emulator(home.path()).MemoryFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    Emulator emulator(home.path());
    emulator.UsePcKeyMap();
    emulator.Start({"--log"});
    Type("r=");
    EXPECT_EQ(CopiedResult(), "0") << "M survived a damaged file";
    emulator.Stop();
    const QStringList memoryLines = emulator.Log().filter("kept memory");
    ASSERT_EQ(memoryLines.filter("not restored").size(), 1)
        << emulator.Log().join('\n').toStdString();
}

// Started from a terminal the emulator writes no diagnostic lines unless
// asked to, by --log or by the logging rules.
TEST_F(WindowE2E, DiagnosticLinesOnlyWhenAskedFor)
{
    const struct
    {
        QStringList args;
        QString rules;
        bool lines;
    } cases[] = {
        {{}, "", false},
        {{"--log"}, "", true},
        {{}, "kv9.emulator.debug=true", true},
        {{"--log"}, "kv9.emulator.debug=false", false},
    };
    for (const auto& c : cases) {
        Emulator emulator(home.path());
        emulator.Start(c.args, true, c.rules);
        emulator.Stop();
        const QStringList log = emulator.Log();
        const QStringList lines =
            log.filter(QRegularExpression("(^|: )(DPI Setting|run[1-4]|close[1-4]|98304)$"));
        EXPECT_EQ(lines.size() >= 9, c.lines)
            << c.args.join(' ').toStdString() << " " << c.rules.toStdString() << "\n"
            << log.join('\n').toStdString();
        if (!c.lines) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
}

// --image: a program of one's own, here one word that is no instruction,
// so the machine halts at once and the LCD stays blank; the built-in
// firmware would show its cursor within a moment. Its memory is kept in a
// file of its own: the calculator's stays byte for byte as it was.
TEST_F(WindowE2E, TheWindowRunsTheImageItIsGiven)
{
    const QString image = home.filePath("halt.kxm");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x03\x00", 2));
    }
    QByteArray calculators;
    {
        Emulator emulator(home.path());
        emulator.UsePcKeyMap();
        emulator.Start();
        Type("7=");
        PressKeys("m"); // M+
        emulator.Stop();
        QFile file(emulator.MemoryFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        calculators = file.readAll();
    }
    Emulator emulator(home.path());
    emulator.Start({"--image", image}, false);
    // Over more than one blink of the firmware's cursor.
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(DarkPixels(GrabLcd(), 0), 0) << "the LCD shows something";
        Wait(100);
    }
    emulator.Stop();
    QFile file(emulator.MemoryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), calculators)
        << "the other image's run changed the calculator's memory";
    const QString own =
        QStringLiteral("memory-%1.kv9m")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(QByteArray("\x03\x00", 2), QCryptographicHash::Sha256)
                    .toHex()
                    .left(16)));
    EXPECT_EQ(QDir(emulator.MemoryFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{own, "memory.kv9m"}));
}

// An image that cannot be a program image (no words, half a word, more than
// program memory holds) is refused with a message box before any window
// opens; OK ends the program with status 2, nothing written.
TEST_F(WindowE2E, AnImageThatCannotBeOneIsRefusedInABox)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"empty.kxm", QByteArray(), "the image is empty"},
        {"odd.kxm", QByteArray("\x03\x00\x01", 3), "odd number of bytes"},
        {"large.kxm", QByteArray(0x80002, '\0'), "more than program memory holds"},
    };
    for (const auto& c : cases) {
        const QString image = home.filePath(c.name);
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", g_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_XCB_GL_INTEGRATION", "none");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV9EMU_PATH), {"--image", image});
        ASSERT_TRUE(p.waitForStarted(10000));
        QString box;
        ASSERT_TRUE(WaitFor(
            [&] {
                box = RunTool(Xdotool(), {"search", "--all", "--pid",
                                          QString::number(p.processId()), "--name", "^KV-9 Ultra$"})
                          .split('\n')
                          .value(0);
                return !box.isEmpty();
            },
            5000))
            << c.name << ": no message box";
        EXPECT_TRUE(
            RunTool(Xdotool(), {"search", "--name", "KELVARO KV-9 Ultra Emulator"}).isEmpty())
            << c.name << ": the window opened";
        // The box can be found before it takes keys: Return again until
        // the program ends (a key after the end reaches nothing).
        bool ended = false;
        for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
            Xdo({"windowfocus", "--sync", box, "key", "Return"});
            ended = p.waitForFinished(1000);
        }
        ASSERT_TRUE(ended) << c.name << ": OK did not end it";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(p.exitCode(), 2) << c.name;
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.said)) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/config")) << "settings were written";
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/data")) << "a memory was written";
}

// Without a display: a program that opened its window would abort.
TEST(CommandLine, HelpVersionAndBadLinesNeedNoDisplayAndOpenNoWindow)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const QString emptyImage = home.path() + "/empty.kxm";
    QFile(emptyImage).open(QIODevice::WriteOnly);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    struct
    {
        QStringList args;
        int exitCode;
        QString out, err;
    } const cases[] = {
        {{"--help"}, 0, "--image <FILE>", ""},
        {{"--help"}, 0, "--fresh", ""},
        {{"-h"}, 0, "--version", ""},
        {{"--version"}, 0, "kv9emu 0.1.0", ""},
        {{"--image", "x", "--help"}, 0, "--image <FILE>", ""},
        // Qt's own options are no error, and are not read as the program's.
        {{"-platform", "xcb", "-style", "fusion", "--version"}, 0, "kv9emu 0.1.0", ""},
        {{"--no-such-option"}, 2, "", "no-such-option"},
        {{"--image"}, 2, "", "--image"},
        {{"--image", home.path() + "/missing.kxm"}, 2, "", "missing.kxm"},
        {{"--image", home.path()}, 2, "", "cannot read"},
        {{"--image", emptyImage}, 2, "", "the image is empty"},
        {{"extra"}, 2, "", "extra"},
        {{"-platform", "xcb", "extra"}, 2, "", "extra"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV9EMU_PATH), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        const std::string line = c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << line;
        EXPECT_EQ(p.exitCode(), c.exitCode) << line;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(out.contains(c.out)) << line << "\n" << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << line << "\n" << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/config")) << "settings were written";
}

// A display number that no server uses yet.
QString FreeDisplay()
{
    for (int n = 90 + int(QCoreApplication::applicationPid() % 100); n < 400; ++n)
        if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)))
            return QString(":%1").arg(n);
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    QProcess server;
    if (!xvfb.isEmpty()) {
        g_display = FreeDisplay();
        // 96 dots per inch: the screen of a desktop at 100% scaling.
        server.start(xvfb,
                     {g_display, "-screen", "0", "1024x2100x24", "-dpi", "96", "-nolisten", "tcp"});
        const QString socket = "/tmp/.X11-unix/X" + g_display.mid(1);
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(50);
        if (server.waitForStarted(5000) && QFileInfo::exists(socket))
            g_server = &server;
    }

    int result = 0;
    if (g_server) {
        // This process reads the same screen the emulator draws on.
        qputenv("DISPLAY", g_display.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    } else {
        QCoreApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (g_server) {
        server.terminate();
        server.waitForFinished(5000);
    }
    return result;
}
