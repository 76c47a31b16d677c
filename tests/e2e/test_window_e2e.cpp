// The emulator as a user meets it: the real executable in an X server, keys
// clicked with real pointer events, the screen read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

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

QImage GrabLcd()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect lcd = ScaledRect(80, 375, 770, 312);
    return screen->grabWindow(0, lcd.x(), lcd.y(), lcd.width(), lcd.height()).toImage();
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

bool RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", g_display);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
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

void ClickKey(const QString& xdotool, const Cap& r)
{
    const QRect key = ScaledRect(r.left, r.top, r.width, r.height);
    ASSERT_TRUE(RunTool(xdotool, {"mousemove", QString::number(key.center().x()),
                                  QString::number(key.center().y()), "click", "1"}));
    // The controller holds every click for 50 ms; leave the firmware time to
    // take the key before the next one.
    QThread::msleep(250);
}

TEST(WindowE2E, KeysClickedOnTheFaceplateComputeOnTheLcd)
{
    if (!g_server)
        GTEST_SKIP() << "Xvfb is not installed";
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";

    QProcess emulator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", g_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    emulator.setProcessEnvironment(env);
    emulator.setWorkingDirectory(QFileInfo(KV9EMU_PATH).absolutePath());
    emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    emulator.start(QStringLiteral(KV9EMU_PATH), QStringList());
    ASSERT_TRUE(emulator.waitForStarted(10000));

    // The window comes up at the top-left corner with the firmware running.
    QImage before;
    for (int i = 0; i < 50; ++i) {
        QThread::msleep(100);
        before = GrabLcd();
        if (IsLiveLcd(before) && DarkPixels(before, 0) > 0)
            break;
    }
    ASSERT_TRUE(IsLiveLcd(before)) << "the LCD label never covered the faceplate";
    ASSERT_GT(DarkPixels(before, 0), 0) << "the LCD never showed the firmware's cursor";
    const int resultRow = before.height() / 2;
    EXPECT_EQ(DarkPixels(before, resultRow), 0) << "a result is shown before any key";

    // 1 + 2 =
    for (const Cap& cap : {kKey1, kKeyAdd, kKey2, kKeyEqu})
        ClickKey(xdotool, cap);
    QThread::msleep(300);
    const QImage after = GrabLcd();

    EXPECT_NE(before, after);
    EXPECT_GT(DarkPixels(after, resultRow), 0) << "no result in the lower half of the LCD";

    emulator.terminate();
    if (!emulator.waitForFinished(10000))
        emulator.kill();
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
        server.start(xvfb, {g_display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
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
