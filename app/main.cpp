// Start-up: the command line, the display scaling (before any window
// exists), then the application object and the main window, whose
// constructor starts the emulated calculator; tear-down in reverse order.
//
//   kv9emu [--image FILE] [--fresh] [--log]
//   kv9emu --help | --version
#include "CommandLine.h"
#include "mainwindow.h"
#include "platform/DpiAwareness.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>

#include <cstdio>

namespace {

void Describe(QCoreApplication& application)
{
    application.setApplicationName(QStringLiteral("kv9emu"));
    application.setOrganizationName(QStringLiteral("kv9emu"));
    application.setApplicationVersion(QStringLiteral(KV9_VERSION));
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
    // The command line is checked before anything needs a display: help,
    // version and a bad line open no window.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = commandline::WithoutQtOptions(arguments);
    commandline::tCommandLine commandLine;
    const QString problem = commandline::Problem(commandLine, arguments);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "kv9emu: %s\nTry \"kv9emu --help\".\n", qUtf8Printable(problem));
        return 2;
    }
    // The diagnostic lines are for developers: off unless --log asks for
    // them (QT_LOGGING_RULES, read after these rules, may turn them on too).
    if (!commandLine.parser.isSet(commandLine.log))
        QLoggingCategory::setFilterRules(QStringLiteral("kv9.emulator.debug=false"));
    if (commandline::AsksForText(commandLine)) {
        // Prints the text and exits.
        QCoreApplication application(argc, argv);
        Describe(application);
        commandLine.parser.process(arguments);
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
    EmuStartOptions options;
    options.memoryPath = MainWindow::DefaultMemoryPath();
    options.fresh = commandLine.parser.isSet(commandLine.fresh);
    if (commandLine.parser.isSet(commandLine.image))
        options.imagePath = commandLine.parser.value(commandLine.image);

    // The desktop entry names the window's program and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kv9emu.Emulator"));
    application.setWindowIcon(WindowIcon());
    MainWindow window(options);
    platform::CloseOnTerminationSignals(&window);
    window.show();
    return application.exec();
}
