// kv9latency: the time from a pointer press on a key of the window to the
// first changed pixels of the LCD on the X screen.
//
// It starts its own Xvfb (or uses the server of --display), starts kv9emu
// there with empty settings and data folders, and presses keys with XTest
// events: "1" and then, measured, "=" (the result appears in the LCD's lower
// half) and AC (it goes again). Each measured press is timed from the moment
// the press is sent to the moment a grab of the lower half differs from the
// one before it; the cursor's blinking lives in the upper half and is never
// seen. The key is released once the change is seen.
//
// Prints each trial in ms, then the median, the 10th and 90th percentiles.
#include <FaceplateKeys.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The window's first size: faceplate value v shows at int(v * 671 / 2039 + 0.5).
int Scaled(int v)
{
    return int(v * (671.0 / kv9art::kFaceplateHeight) + 0.5);
}

QPoint KeyCentre(int code)
{
    const kv9art::FaceplateKey& k = kv9art::kFaceplateKeys[code - 1];
    return QPoint(Scaled(k.left + k.width / 2), Scaled(k.top + k.height / 2));
}

// The LCD's lower half on the screen (the window at the top-left corner).
QRect ResultArea()
{
    const int top = Scaled(kv9art::kLcdTop + kv9art::kLcdHeight / 2);
    return QRect(Scaled(kv9art::kLcdLeft), top, Scaled(kv9art::kLcdWidth),
                 Scaled(kv9art::kLcdTop + kv9art::kLcdHeight) - top);
}

QImage Grab(const QRect& r)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

constexpr int kKey1 = 2, kKeyEqu = 23, kKeyAC = 11;

class Pointer
{
public:
    explicit Pointer(Display* d) : display(d) {}
    void MoveTo(QPoint p)
    {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        XSync(display, False);
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    }

private:
    Display* display;
};

// A click whose effect is not measured, with time for the firmware.
void Click(Pointer& pointer, int code)
{
    pointer.MoveTo(KeyCentre(code));
    pointer.Button(true);
    QThread::msleep(80);
    pointer.Button(false);
    QThread::msleep(300);
}

// A measured press: ms until the result area changes, or -1 after 2 s.
double Measure(Pointer& pointer, int code)
{
    const QRect area = ResultArea();
    pointer.MoveTo(KeyCentre(code));
    QThread::msleep(200);
    const QImage before = Grab(area);
    QElapsedTimer timer;
    timer.start();
    pointer.Button(true);
    double ms = -1;
    while (timer.nsecsElapsed() < 2000000000LL) {
        if (Grab(area) != before) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    pointer.Button(false);
    QThread::msleep(300);
    return ms;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - double(low));
}

QString FreeDisplay()
{
    for (int n = 150 + int(QCoreApplication::applicationPid() % 100); n < 500; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return QString();
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "kv9latency: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments first, without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the time from a pointer press on a key of kv9emu to the first "
                       "changed pixels of its LCD on the X screen, under Xvfb."));
    parser.addHelpOption();
    const QCommandLineOption emulatorOption(QStringLiteral("emulator"),
                                            QStringLiteral("The kv9emu to measure."),
                                            QStringLiteral("PATH"), QStringLiteral(KV9EMU_PATH));
    const QCommandLineOption trialsOption(QStringLiteral("trials"),
                                          QStringLiteral("Measured presses (default 40)."),
                                          QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption displayOption(
        QStringLiteral("display"),
        QStringLiteral("Use this X server instead of starting Xvfb (the emulator's window must "
                       "open at the top-left corner)."),
        QStringLiteral("DISPLAY"));
    parser.addOptions({emulatorOption, trialsOption, displayOption});
    {
        QCoreApplication bare(argc, argv);
        parser.process(arguments);
    }
    bool ok = false;
    const int trials = parser.value(trialsOption).toInt(&ok);
    if (!ok || trials < 2 || trials > 10000)
        return Fail(QStringLiteral("bad --trials: %1").arg(parser.value(trialsOption)));
    const QString emulatorPath = QFileInfo(parser.value(emulatorOption)).absoluteFilePath();
    if (!QFileInfo(emulatorPath).isExecutable())
        return Fail(QStringLiteral("no emulator at %1").arg(emulatorPath));

    QProcess server;
    // Ends the server on every way out.
    struct ServerStop
    {
        QProcess& server;
        ~ServerStop()
        {
            if (server.state() == QProcess::NotRunning)
                return;
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished(1000);
        }
    } serverStop{server};
    QString display = parser.value(displayOption);
    if (display.isEmpty()) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return Fail(QStringLiteral("Xvfb is not installed"));
        display = FreeDisplay();
        // 96 dots per inch, a desktop at 100% (Xvfb's own default of 100
        // would scale the window by 100 / 96).
        server.start(xvfb,
                     {display, QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1024x768x24"), QStringLiteral("-dpi"), QStringLiteral("96"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1);
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(50);
        if (!server.waitForStarted(5000) || !QFileInfo::exists(socket))
            return Fail(QStringLiteral("Xvfb did not start on %1").arg(display));
    }
    qputenv("DISPLAY", display.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor))
        return Fail(QStringLiteral("no XTest on %1").arg(display));

    // The emulator with settings and memory of its own.
    QTemporaryDir home;
    QProcess emulator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    emulator.setProcessEnvironment(env);
    emulator.setWorkingDirectory(QFileInfo(emulatorPath).absolutePath());
    emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    emulator.setStandardOutputFile(QProcess::nullDevice());
    emulator.start(emulatorPath, {QStringLiteral("--fresh")});
    if (!emulator.waitForStarted(10000))
        return Fail(QStringLiteral("cannot start %1").arg(emulatorPath));
    // The window is up once the LCD's white covers the faceplate's sample.
    const QRect lcd(Scaled(kv9art::kLcdLeft), Scaled(kv9art::kLcdTop), Scaled(kv9art::kLcdWidth),
                    Scaled(kv9art::kLcdHeight));
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        QThread::msleep(100);
        const QImage image = Grab(lcd);
        up = qGray(image.pixel(image.width() / 2, image.height() - 2)) > 224;
    }
    if (!up) {
        emulator.kill();
        emulator.waitForFinished(5000);
        return Fail(QStringLiteral("the emulator's LCD did not show"));
    }
    QThread::msleep(500);

    Pointer pointer(x);
    std::vector<double> ms;
    QTextStream out(stdout);
    for (int k = 0; int(ms.size()) < trials && k < 2 * trials; ++k) {
        if (k % 2 == 0)
            Click(pointer, kKey1);
        const double t = Measure(pointer, k % 2 == 0 ? kKeyEqu : kKeyAC);
        out << (k % 2 == 0 ? "= " : "AC ") << t << " ms" << Qt::endl;
        if (t >= 0)
            ms.push_back(t);
    }
    emulator.terminate();
    if (!emulator.waitForFinished(10000))
        emulator.kill();
    XCloseDisplay(x);
    if (ms.size() < 2)
        return Fail(QStringLiteral("the LCD never changed"));
    out << "presses " << ms.size() << ", median " << Percentile(ms, 0.5) << " ms, p10 "
        << Percentile(ms, 0.1) << " ms, p90 " << Percentile(ms, 0.9) << " ms" << Qt::endl;
    return 0;
}
