/*
 * Separates Qt's options from the emulator's own and checks the latter, the files they name
 * included. WithoutQtOptions comes first, and its result is what Problem parses. Problem leaves
 * its findings in the caller's tCommandLine: the parser's state, the image's bytes and whether the
 * image was refused. AsksForText only reads the parser, so it means something only after the
 * parse.
 */
#include "CommandLine.h"

#include "CEmuCpu.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace commandline {

namespace {

// Qt's own options, "-name" or "--name": those that take a value (the next
// argument, or after "="), and those that do not.
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry", //
                                           "qwindowicon",
                                           "qwindowtitle",
                                           "session",
                                           "display",
                                           "geometry",
                                           "style", //
                                           "stylesheet",
                                           "title",
                                           "name",
                                           "visual",
                                           "ncols",
                                           "cmap",
                                           "fn",
                                           "font",
                                           "bg", //
                                           "background",
                                           "fg",
                                           "foreground",
                                           "btn",
                                           "button",
                                           "im",
                                           "inputstyle"};
// A name here drops only itself; moved to the list above, it would take the next argument with it.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The array's length is deduced, so a name added to a list needs no count changed. The comparison
// is exact and case-sensitive.
template <size_t N> bool IsOneOf(const QString& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* option) { return name == QLatin1String(option); });
}

} // namespace

tCommandLine::tCommandLine()
    : image(QStringLiteral("image"),
            QStringLiteral("Run the program image FILE (little-endian 16-bit words) in place of "
                           "the built-in firmware."),
            QStringLiteral("FILE")),
      fresh(QStringLiteral("fresh"),
            QStringLiteral("Start cold: ignore the memory kept from the last run (it is "
                           "replaced when the window closes).")),
      log(QStringLiteral("log"),
          QStringLiteral("Write the machine's and the window's diagnostic lines to the terminal "
                         "(the logging category kv9.emulator; QT_LOGGING_RULES turns them on "
                         "too).")),
      debug(QStringLiteral("debug"),
            QStringLiteral("Open the debugger window beside the calculator.")),
      symbols(QStringLiteral("symbols"),
              QStringLiteral("Label the debugger's disassembly from FILE (kv9asm --symbols); "
                             "implies --debug."),
              QStringLiteral("FILE"))
{
    parser.setApplicationDescription(
        QStringLiteral("The KV-9 Ultra calculator on the desktop. The calculator keeps its "
                       "memory while the window is closed."));
    // "-platform xcb" is one option, as Qt reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The parser knows an option only once it is added here; building the members above does not
    // register them.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(image);
    parser.addOption(fresh);
    parser.addOption(log);
    parser.addOption(debug);
    parser.addOption(symbols);
}

QStringList WithoutQtOptions(const QStringList& arguments)
{
    // Walks the arguments once and keeps their order. "-platform xcb" gives the name "platform"
    // with no "=", so the index also steps over "xcb"; "--style=fusion" is cut to "style" and only
    // that one argument goes. When the value is missing at the end of the line, the extra step
    // just ends the loop.
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // The "--" itself is kept too, so that the parser also stops reading options there.
        if (name == QLatin1String("--")) {
            // The rest are arguments, whatever they look like.
            kept += arguments.mid(i);
            break;
        }
        // The program's name stays even if it begins with a dash.
        if (i == 0 || !name.startsWith('-')) {
            kept << arguments[i];
            continue;
        }
        name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool valueInside = name.contains('=');
        name = name.section('=', 0, 0);
        if (IsOneOf(name, kQtOptionsWithValue)) {
            if (!valueInside)
                ++i; // its value
        } else if (!IsOneOf(name, kQtFlags)) {
            // Keeps the argument as it was typed, since `name` has lost its dashes and any
            // "=value" by now.
            kept << arguments[i];
        }
    }
    return kept;
}

bool AsksForText(const tCommandLine& commandLine)
{
    const QCommandLineParser& parser = commandLine.parser;
    // Asked by name, because the parser adds these options itself and no member holds them.
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

QString Problem(tCommandLine& commandLine, const QStringList& arguments)
{
    QCommandLineParser& parser = commandLine.parser;
    // parse() reports failure by its result, where process() would print the message and end the
    // program.
    if (!parser.parse(arguments))
        return parser.errorText();
    // Comes before the checks below, so "--help --image missing" is no problem.
    if (AsksForText(commandLine))
        return QString();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\"")
            .arg(parser.positionalArguments().first());
    // The options are held by reference, not copied: the loop tells the image from the symbols by
    // address.
    const struct
    {
        const QCommandLineOption& option;
        const char* what;
    } files[] = {{commandLine.image, "the image"}, {commandLine.symbols, "the symbols"}};
    for (const auto& f : files) {
        if (!parser.isSet(f.option))
            continue;
        const QString path = parser.value(f.option);
        const QFileInfo info(path);
        QFile file(path);
        const QString what = QString::fromLatin1(f.what);
        // The tests run from general to specific so that each failure gets its own message; open()
        // then catches a file that exists but may not be read.
        if (!info.exists())
            return QStringLiteral("cannot read %1 \"%2\": no such file").arg(what, path);
        if (!info.isFile())
            return QStringLiteral("cannot read %1 \"%2\": not a file").arg(what, path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1 \"%2\": %3").arg(what, path, file.errorString());
        // The symbols file is only opened to prove it readable; its content is not looked at here.
        if (&f.option != &commandLine.image)
            continue;
        // One byte more than program memory holds tells a larger image.
        commandLine.imageBytes = file.read(CEmuCpu::kMaxImageBytes + 1);
        // A failed read can still return some bytes, so the error is asked for separately.
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("cannot read the image \"%1\": %2").arg(path, file.errorString());
        // The read stops at kMaxImageBytes + 1, so for a larger file info.size() gives the true
        // length. The bytes read count when they are more than the reported size, as when the file
        // has grown since.
        const QString refused =
            CEmuCpu::ImageProblem(qMax(info.size(), qint64(commandLine.imageBytes.size())));
        if (!refused.isEmpty()) {
            // Set only for an image that was read and then refused, which keeps this case apart
            // from an unreadable file.
            commandLine.imageRefused = true;
            return QStringLiteral("cannot run the image \"%1\": %2").arg(path, refused);
        }
    }
    return QString();
}

} // namespace commandline
