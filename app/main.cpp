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

#include <algorithm>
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
        // "-platform xcb" is one option, as Qt reads it, not eight letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(image);
        parser.addOption(fresh);
    }
};

// Qt's own options, which the application object takes out of the command
// line ("-name" or "--name"): those that take a value, and those that
// do not.
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "qwindowicon",
                                           "qwindowtitle",
                                           "session",
                                           "display",
                                           "geometry",
                                           "style",
                                           "stylesheet",
                                           "title",
                                           "name",
                                           "visual",
                                           "ncols",
                                           "cmap",
                                           "fn",
                                           "font",
                                           "bg",
                                           "background",
                                           "fg",
                                           "foreground",
                                           "btn",
                                           "button",
                                           "im",
                                           "inputstyle"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

template <size_t N> bool IsOneOf(const QString& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* option) { return name == QLatin1String(option); });
}

// The command line without Qt's own options, so that it can be checked
// before the application object (which needs a display) exists.
QStringList WithoutQtOptions(const QStringList& arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (i == 0 || !name.startsWith('-') || name == QLatin1String("--")) {
            kept << arguments[i];
            continue;
        }
        name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool withValue = name.contains('=');
        name = name.section('=', 0, 0);
        if (IsOneOf(name, kQtOptionsWithValue)) {
            if (!withValue)
                ++i; // its value
        } else if (!IsOneOf(name, kQtFlags)) {
            kept << arguments[i];
        }
    }
    return kept;
}

bool AsksForText(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

int Refuse(const QString& problem)
{
    std::fprintf(stderr, "kv9emu: %s\nTry \"kv9emu --help\".\n", qUtf8Printable(problem));
    return 2;
}

constexpr int kGoOn = -1;

// Checks the command line (without Qt's options). Returns kGoOn to go on,
// or the exit status after saying what is wrong.
int CheckCommandLine(tCommandLine& commandLine, const QStringList& arguments)
{
    QCommandLineParser& parser = commandLine.parser;
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    // Help and version are given whatever else the line holds.
    if (AsksForText(parser))
        return kGoOn;
    if (!parser.positionalArguments().isEmpty())
        return Refuse(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (parser.isSet(commandLine.image)) {
        const QString path = parser.value(commandLine.image);
        QFile image(path);
        if (!QFileInfo(path).isFile() || !image.open(QIODevice::ReadOnly))
            return Refuse(QStringLiteral("cannot read the image \"%1\": %2")
                              .arg(path, QFileInfo::exists(path) && !QFileInfo(path).isFile()
                                             ? QStringLiteral("not a file")
                                         : image.exists() ? image.errorString()
                                                          : QStringLiteral("no such file")));
    }
    return kGoOn;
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
    arguments = WithoutQtOptions(arguments);
    tCommandLine commandLine;
    const int status = CheckCommandLine(commandLine, arguments);
    if (status != kGoOn)
        return status;
    if (AsksForText(commandLine.parser)) {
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
