// kv9emu's command line:
//
//   kv9emu [--image FILE] [--fresh] [--log] [--debug] [--symbols FILE]
//   kv9emu --help | --help-all | --version
//
// It is read before the application object exists (that needs a display),
// with Qt's own options (-platform, -style, ...) taken out first as the
// application object takes them, so help, version and a bad line never
// open a window.
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace commandline {

struct tCommandLine
{
    tCommandLine();

    QCommandLineParser parser;
    QCommandLineOption image;
    QCommandLineOption fresh;
    QCommandLineOption log;
    QCommandLineOption debug;
    QCommandLineOption symbols;
    // With --image: the image's bytes, read once (the window runs these).
    QByteArray imageBytes;
    // The problem is that the image cannot be a program image (it was read).
    bool imageRefused = false;
};

// The arguments (the program's name first) without Qt's own options and
// their values.
QStringList WithoutQtOptions(const QStringList& arguments);

// Parses the arguments (without Qt's options) into `commandLine`. Returns
// what is wrong with them, for the user, or an empty string: an unknown
// option, a missing value, an argument that is no option, an image that
// cannot be read or cannot be a program image (CEmuCpu::ImageProblem). A
// line that asks for help or the version is never wrong.
QString Problem(tCommandLine& commandLine, const QStringList& arguments);

// True when the parsed line asks for help or the version.
bool AsksForText(const tCommandLine& commandLine);

} // namespace commandline
