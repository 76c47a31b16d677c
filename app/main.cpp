// Start-up: the command line, the display scaling (before any window
// exists), then the application object and the main window, whose
// constructor starts the emulated calculator; tear-down in reverse order.
//
//   kv9emu [--image FILE] [--fresh]
//   kv9emu --help | --version
#include "mainwindow.h"
#include "platform/DpiAwareness.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>

#include <cstdio>

namespace {

void Describe(QCoreApplication& application)
{
    application.setApplicationName(QStringLiteral("kv9emu"));
    application.setOrganizationName(QStringLiteral("kv9emu"));
    application.setApplicationVersion(QStringLiteral(KV9_VERSION));
}

struct tCommandLine
{
    QCommandLineParser parser;
    QCommandLineOption image{QStringLiteral("image"),
                             QStringLiteral("Run the program image FILE (little-endian 16-bit "
                                            "words) in place of the built-in firmware."),
                             QStringLiteral("FILE")};
    QCommandLineOption fresh{QStringLiteral("fresh"),
                             QStringLiteral("Start cold: ignore the memory kept from the last "
                                            "run (it is replaced when the window closes).")};

    tCommandLine()
    {
        parser.setApplicationDescription(
            QStringLiteral("The KV-9 Ultra calculator on the desktop. The calculator keeps its "
                           "memory while the window is closed."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(image);
        parser.addOption(fresh);
    }
};

// True when the command line asks only for a text (help or version), which
// must come without a display and without a window.
bool AsksForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
            arg == "--version")
            return true;
    }
    return false;
}

// The installed theme's icon, else the one built in, else the one beside
// the executable.
QIcon WindowIcon()
{
    QIcon builtIn;
    for (int size : {48, 128, 256}) {
        const QString picture = QStringLiteral(":/appicon/kv9emu-%1.png").arg(size);
        if (QFile::exists(picture))
            builtIn.addFile(picture, QSize(size, size));
    }
    if (builtIn.isNull())
        builtIn = QIcon(QApplication::applicationDirPath() + QStringLiteral("/KV-9 Ultra.ico"));
    return QIcon::fromTheme(QStringLiteral("org.kv9emu.Emulator"), builtIn);
}

} // namespace

int main(int argc, char* argv[])
{
    if (AsksForText(argc, argv)) {
        // Prints the text and exits.
        QCoreApplication application(argc, argv);
        Describe(application);
        tCommandLine commandLine;
        commandLine.parser.process(application);
        return 0;
    }

    // Declared first so that it is destroyed last, after the application.
    // The window scales itself: the faceplate, the keys and the LCD are
    // drawn at the screen's pixel ratio, fractional ones (125%, 150%)
    // included, so the process is never made DPI-unaware.
    QLibrary shellScaling;
    platform::PrepareProcessDpi(platform::SystemDpi(shellScaling),
                                platform::tDpiScaling::ByTheWindow);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    QApplication application(argc, argv);
    Describe(application);
    // Qt has taken its own options (-platform, -style, ...) out of argv.
    tCommandLine commandLine;
    if (!commandLine.parser.parse(application.arguments()) ||
        !commandLine.parser.positionalArguments().isEmpty()) {
        const QString problem = commandLine.parser.errorText().isEmpty()
                                    ? QStringLiteral("unexpected argument \"%1\"")
                                          .arg(commandLine.parser.positionalArguments().first())
                                    : commandLine.parser.errorText();
        std::fprintf(stderr, "kv9emu: %s\nTry \"kv9emu --help\".\n", qUtf8Printable(problem));
        return 2;
    }

    EmuStartOptions options;
    options.memoryPath = MainWindow::DefaultMemoryPath();
    options.fresh = commandLine.parser.isSet(commandLine.fresh);
    if (commandLine.parser.isSet(commandLine.image)) {
        options.imagePath = commandLine.parser.value(commandLine.image);
        QFile image(options.imagePath);
        if (!QFileInfo(options.imagePath).isFile() || !image.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kv9emu: cannot read the image \"%s\": %s\n",
                         qUtf8Printable(options.imagePath),
                         qUtf8Printable(image.exists() ? image.errorString()
                                                       : QStringLiteral("no such file")));
            return 2;
        }
    }

    // The desktop entry names the window's program and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kv9emu.Emulator"));
    application.setWindowIcon(WindowIcon());
    MainWindow window(options);
    platform::CloseOnTerminationSignals(&window);
    window.show();
    return application.exec();
}
