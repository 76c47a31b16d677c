/*
 * Checks how the start-up picks the process's DPI mode, and how the system-menu message is read.
 * The simulated tests set the fields of tSimulatedDpi, hand its System() to
 * platform::PrepareProcessDpi, and then compare the returned DPI with the calls and counts the
 * machine recorded. A paneltest::DebugLog has to exist before the call whose lines it is to catch.
 * The last two tests are built only off Windows, where they use the real SystemDpi and
 * ReadSystemCommand.
 */
#include "PanelTestSupport.h"
#include "platform/DpiAwareness.h"
#include "platform/SystemMenu.h"

#include <gtest/gtest.h>

#include <QLibrary>

#include <vector>

namespace {

// A machine whose registry, shell-scaling library and awareness call are
// simulated, recording what the start-up does with them.
struct tSimulatedDpi
{
    // Zero means the read succeeded. Any other value is returned as it is, and the caller's DPI is
    // then left unwritten.
    uint32_t status = 0;
    uint32_t stored = 96;
    bool libraryPresent = true;
    bool functionPresent = true;
    std::vector<int> calls;
    int loads = 0, unloads = 0;

    // The lambdas capture this, so the object has to outlive the returned system, and whatever
    // they count lands in this object.
    platform::tDpiSystem System()
    {
        platform::tDpiSystem system;
        system.queryAppliedDpi = [this](uint32_t* dpi) {
            if (status == 0)
                *dpi = stored;
            return status;
        };
        system.loadShellScaling = [this] {
            ++loads;
            return libraryPresent;
        };
        system.resolveSetProcessDpiAwareness = [this] { return functionPresent; };
        system.setProcessDpiAwareness = [this](int awareness) { calls.push_back(awareness); };
        system.unloadShellScaling = [this] { ++unloads; };
        return system;
    }
};

// The limit is strict: 120 makes no awareness call, while 121 makes exactly one, with the argument
// 0.
TEST(PanelDpi, OnlyADpiAbove120MakesTheProcessUnaware)
{
    struct
    {
        uint32_t stored;
        bool unaware;
    } const cases[] = {{96, false}, {119, false}, {120, false},
                       {121, true}, {144, true},  {192, true}};
    for (const auto& c : cases) {
        tSimulatedDpi machine;
        machine.stored = c.stored;
        paneltest::DebugLog log;
        EXPECT_EQ(platform::PrepareProcessDpi(machine.System()), c.stored);
        EXPECT_EQ(machine.calls, c.unaware ? std::vector<int>{0} : std::vector<int>{}) << c.stored;
        EXPECT_EQ(log.Lines().contains("PROCESS_DPI_UNAWARE"), c.unaware) << c.stored;
        // Only the first three lines are compared (heading, DPI, read status), because the cases
        // above 120 log PROCESS_DPI_UNAWARE as well.
        EXPECT_EQ(log.Lines().mid(0, 3),
                  (QStringList{"DPI Setting", QString::number(c.stored), "0"}));
        EXPECT_EQ(machine.unloads, 1) << "the library is unloaded after use";
    }
}

// The window draws at the device pixel ratio: the DPI is read and logged,
// and the process keeps its awareness whatever the DPI.
TEST(PanelDpi, ScaledByTheWindowTheProcessStaysAware)
{
    for (uint32_t stored : {96u, 144u, 192u}) {
        tSimulatedDpi machine;
        machine.stored = stored;
        paneltest::DebugLog log;
        EXPECT_EQ(platform::PrepareProcessDpi(machine.System(), platform::tDpiScaling::ByTheWindow),
                  stored);
        EXPECT_TRUE(machine.calls.empty()) << stored;
        EXPECT_EQ(machine.loads, 0) << stored;
        EXPECT_EQ(log.Lines(), (QStringList{"DPI Setting", QString::number(stored), "0"}));
    }
}

TEST(PanelDpi, FailedReadCountsAs96)
{
    // With a non-zero status the machine never hands out its 144, so the 96 must come from
    // PrepareProcessDpi itself.
    tSimulatedDpi machine;
    machine.status = 2; // no "AppliedDPI" value
    machine.stored = 144;
    paneltest::DebugLog log;
    EXPECT_EQ(platform::PrepareProcessDpi(machine.System()), 96u);
    EXPECT_TRUE(machine.calls.empty());
    // The count is asserted because the lines below index into the list.
    ASSERT_EQ(log.Lines().size(), 3);
    EXPECT_EQ(log.Lines()[0], "DPI Setting");
    EXPECT_EQ(log.Lines()[2], "2");
}

// A library that did not load must not be unloaded, but one that loaded without the function must
// be: 0 unloads against 1. Both runs still return 144, as the DPI does not depend on the library.
TEST(PanelDpi, MissingLibraryOrFunctionLeavesTheDefaultMode)
{
    tSimulatedDpi noLibrary;
    noLibrary.stored = 144;
    noLibrary.libraryPresent = false;
    EXPECT_EQ(platform::PrepareProcessDpi(noLibrary.System()), 144u);
    EXPECT_TRUE(noLibrary.calls.empty());
    EXPECT_EQ(noLibrary.unloads, 0);

    tSimulatedDpi noFunction;
    noFunction.stored = 144;
    noFunction.functionPresent = false;
    paneltest::DebugLog log;
    EXPECT_EQ(platform::PrepareProcessDpi(noFunction.System()), 144u);
    EXPECT_TRUE(noFunction.calls.empty());
    EXPECT_FALSE(log.Lines().contains("PROCESS_DPI_UNAWARE"));
    EXPECT_EQ(noFunction.unloads, 1);
}

#ifndef Q_OS_WIN
// Without the registry the read fails, and no library is loaded.
TEST(PanelDpi, ThisDesktopHasNoRegistryAndNoAwarenessCall)
{
    QLibrary shellScaling;
    paneltest::DebugLog log;
    EXPECT_EQ(platform::PrepareProcessDpi(platform::SystemDpi(shellScaling)), 96u);
    EXPECT_FALSE(shellScaling.isLoaded());
    EXPECT_TRUE(shellScaling.fileName().isEmpty());
    EXPECT_FALSE(log.Lines().contains("PROCESS_DPI_UNAWARE"));
    ASSERT_EQ(log.Lines().size(), 3);
    EXPECT_NE(log.Lines()[2], "0");
}

TEST(PanelDpi, NoSystemCommandOnThisDesktop)
{
    uint64_t bytes[8] = {0, platform::kWmSysCommand, platform::kScMouseMenu, 0, 0, 0, 0, 0};
    // The 77 is a marker: finding it unchanged at the end shows that a refused message writes
    // nothing to the output.
    uint32_t command = 77;
    EXPECT_FALSE(platform::kHasSystemMenuMessage);
    EXPECT_FALSE(platform::ReadSystemCommand("windows_generic_MSG", bytes, &command));
    EXPECT_FALSE(platform::ReadSystemCommand("xcb_generic_event_t", bytes, &command));
    EXPECT_EQ(command, 77u);
}
#endif

} // namespace
