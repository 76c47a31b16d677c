/*
 * Checks how the program's arguments are read, in two stages. WithoutQtOptions first removes the
 * options Qt handles itself, together with their values; Problem then parses the rest into a
 * tCommandLine and returns a text that is empty when all is well. Both tests are tables of
 * argument lists, and the second writes small image files to a temporary folder because Problem
 * opens the image it is given.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(PanelCommandLine, QtsOwnOptionsAreTakenOutWithTheirValues)
{
    struct
    {
        // The program's name is put in front of both lists when they are compared, so it has to
        // survive the filtering in first place.
        QStringList given, kept; // after the program's name
    } const cases[] = {
        {{}, {}},
        {{"--fresh"}, {"--fresh"}},
        {{"-platform", "xcb", "--fresh"}, {"--fresh"}},
        {{"--platform", "xcb", "--fresh"}, {"--fresh"}},
        {{"-platform=xcb", "--fresh"}, {"--fresh"}},
        {{"-style", "fusion", "-reverse", "--image", "a.kxm"}, {"--image", "a.kxm"}},
        {{"-qwindowgeometry", "300x600+0+0", "-sync", "-nograb"}, {}},
        // --image has no value left: an error when the rest is parsed.
        {{"--image", "-platform", "xcb"}, {"--image"}},
        {{"-platformx", "y"}, {"-platformx", "y"}}, // not one of Qt's
        {{"extra", "--", "-style", "x"}, {"extra", "--", "-style", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandline::WithoutQtOptions(QStringList{"kv9emu"} + c.given),
                  QStringList{"kv9emu"} + c.kept)
            << c.given.join(' ').toStdString();
}

TEST(PanelCommandLine, ProblemsAreNamedAndHelpWinsOverThem)
{
    QTemporaryDir folder;
    // Writes a file and returns its path. The local QFile closes on return, so the bytes are on
    // disk before the parser reads them.
    auto imageOf = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const QString image = imageOf("program.kxm", QByteArray("\x03\x00", 2));
    // Files that cannot be program images: refused as such (the window says so in a box).
    const QString empty = imageOf("empty.kxm", QByteArray());
    const QString odd = imageOf("odd.kxm", QByteArray("\x03\x00\x01", 3));
    // 0x80002 is 524290, two bytes past the limit but even, so the size is what gets it refused.
    // 0x80000 is 524288 and just fits.
    const QString large = imageOf("large.kxm", QByteArray(0x80002, '\0'));
    const QString largest = imageOf("largest.kxm", QByteArray(0x80000, '\0'));
    struct
    {
        QStringList args;
        QString problem; // empty: none
        // Set just for a file that was read and cannot be an image; a missing file or a folder is
        // a problem without being refused in this sense.
        bool refused = false;
    } const cases[] = {
        {{"--image", empty}, "the image is empty", true},
        {{"--image", odd}, "an odd number of bytes (3)", true},
        {{"--image", large}, "524290 bytes, more than program memory holds (524288)", true},
        {{"--image", largest}, ""},
        {{}, ""},
        {{"--fresh"}, ""},
        {{"--image", image}, ""},
        {{"--image", image, "--fresh"}, ""},
        {{"--log", "--fresh"}, ""},
        {{"--log=yes"}, "log"}, // a flag takes no value
        {{"--help"}, ""},
        {{"-h", "--bogus"}, "bogus"}, // an unknown option is an error even with help
        {{"--version", "extra"}, ""},
        {{"--image", "x", "--help"}, ""},
        {{"--bogus"}, "bogus"},
        {{"-fresh2"}, "fresh2"},
        {{"--image"}, "--image"},
        {{"--image", folder.filePath("missing.kxm")}, "no such file"},
        {{"--image", folder.path()}, "not a file"},
        {{"extra"}, "unexpected argument \"extra\""},
        {{"--debug"}, ""},
        {{"--symbols", image}, ""},
        {{"--debug", "--symbols", folder.filePath("missing.sym")}, "the symbols"},
        {{"--symbols", folder.path()}, "not a file"},
        {{"--symbols"}, "--symbols"},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, so nothing parsed in one row carries over to the next.
        commandline::tCommandLine commandLine;
        const QString problem = commandline::Problem(commandLine, QStringList{"kv9emu"} + c.args);
        const std::string line = c.args.join(' ').toStdString();
        if (c.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << line << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problem)) << line << ": " << problem.toStdString();
        EXPECT_EQ(commandLine.imageRefused, c.refused) << line;
    }
    commandline::tCommandLine commandLine;
    // The rows above look at messages; here the parsed values are read back, which makes sense
    // just when parsing succeeded.
    ASSERT_TRUE(
        commandline::Problem(commandLine, {"kv9emu", "--image", image, "--fresh"}).isEmpty());
    EXPECT_EQ(commandLine.parser.value(commandLine.image), image);
    EXPECT_EQ(commandLine.imageBytes, QByteArray("\x03\x00", 2)) << "the image is read once, here";
    EXPECT_TRUE(commandLine.parser.isSet(commandLine.fresh));
    EXPECT_FALSE(commandline::AsksForText(commandLine));
}

} // namespace
