// Start-up: the command line, the display scaling (before any window
// exists), then the application object and the main window, whose
// constructor starts the emulated calculator; tear-down in reverse order.
//
//   kv9emu [--image FILE] [--fresh] [--log]
//   kv9emu --help | --version
#include "CEmuCpu.h"
#include "CommandLine.h"
#include "debugger/DebuggerWindow.h"
#include "mainwindow.h"
#include "platform/DpiAwareness.h"
#include "platform/TerminationSignals.h"
#include "state/KeptMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMessageBox>

#include <algorithm>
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

// Whether a message box can be shown: on X11 and Wayland only with a
// display, and never on a platform without a screen (offscreen, minimal),
// where nobody could close it.
bool CanShowMessageBox(const QStringList& arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    const int named = std::max(arguments.lastIndexOf(QStringLiteral("-platform")),
                               arguments.lastIndexOf(QStringLiteral("--platform")));
    if (named > 0 && named + 1 < arguments.size())
        platform = arguments[named + 1];
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(arguments);
    return true;
#endif
}

// The built-in firmware keeps its memory in memory.kv9m; another image in a
// file of its own beside it, named by its identity, so that no run of it
// touches the calculator's memory.
QString MemoryPathFor(const QByteArray* image)
{
    const QString calculators = MainWindow::DefaultMemoryPath();
    if (!image)
        return calculators;
    QFile resource(QString::fromLatin1(CEmuCpu::kBuiltInImagePath));
    const QByteArray firmware =
        resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    return QFileInfo(calculators)
        .dir()
        .filePath(KeptMemory::FileNameFor(KeptMemory::ImageIdentity::Of(*image),
                                          KeptMemory::ImageIdentity::Of(firmware)));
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
        // An image that is no program image is also said in a box, before any window opens.
        if (commandLine.imageRefused && CanShowMessageBox(arguments)) {
            QApplication application(argc, argv);
            Describe(application);
            QMessageBox::critical(nullptr, QStringLiteral("KV-9 Ultra"),
                                  problem.left(1).toUpper() + problem.mid(1) + QLatin1Char('.'));
        }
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
    options.fresh = commandLine.parser.isSet(commandLine.fresh);
    const bool ownImage = commandLine.parser.isSet(commandLine.image);
    if (ownImage) {
        options.imagePath = commandLine.parser.value(commandLine.image);
        options.imageBytes = commandLine.imageBytes;
        options.haveImageBytes = true;
    }
    options.memoryPath = MemoryPathFor(ownImage ? &commandLine.imageBytes : nullptr);

    // The desktop entry names the window's program and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kv9emu.Emulator"));
    application.setWindowIcon(WindowIcon());
    MainWindow window(options);
    platform::CloseOnTerminationSignals(&window);
    window.show();
    if (commandLine.parser.isSet(commandLine.debug) ||
        commandLine.parser.isSet(commandLine.symbols)) {
        DebuggerWindow* debugger = window.OpenDebugger();
        QString error;
        if (debugger && commandLine.parser.isSet(commandLine.symbols) &&
            !debugger->LoadSymbols(commandLine.parser.value(commandLine.symbols), &error))
            std::fprintf(stderr, "kv9emu: %s\n", qUtf8Printable(error));
    }
    return application.exec();
}
