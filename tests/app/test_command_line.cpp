#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(PanelCommandLine, QtsOwnOptionsAreTakenOutWithTheirValues)
{
    struct
    {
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
    const QString image = folder.filePath("program.kxm");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x03\x00", 2);
    }
    struct
    {
        QStringList args;
        QString problem; // empty: none
    } const cases[] = {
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
    };
    for (const auto& c : cases) {
        commandline::tCommandLine commandLine;
        const QString problem = commandline::Problem(commandLine, QStringList{"kv9emu"} + c.args);
        const std::string line = c.args.join(' ').toStdString();
        if (c.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << line << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problem)) << line << ": " << problem.toStdString();
    }
    commandline::tCommandLine commandLine;
    ASSERT_TRUE(
        commandline::Problem(commandLine, {"kv9emu", "--image", image, "--fresh"}).isEmpty());
    EXPECT_EQ(commandLine.parser.value(commandLine.image), image);
    EXPECT_TRUE(commandLine.parser.isSet(commandLine.fresh));
    EXPECT_FALSE(commandline::AsksForText(commandLine));
}

} // namespace
