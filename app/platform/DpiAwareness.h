// Display scaling at start-up. The user's applied DPI is read from the
// registry; above 120 the process asks the shell-scaling library to run
// DPI-unaware, so the system scales the window as a bitmap and the faceplate
// keeps its pixel geometry. Where there is no registry the read counts as
// failed (DPI 96) and no awareness call is made.
#pragma once

#include <cstdint>
#include <functional>

class QLibrary;

namespace platform {

constexpr uint32_t kDefaultDpi = 96;
// Above this the process is made DPI-unaware (120 itself does not qualify).
constexpr uint32_t kHighestAwareDpi = 120;
// PROCESS_DPI_UNAWARE of the shell-scaling library.
constexpr int kProcessDpiUnaware = 0;

// The system calls the start-up makes, replaceable for tests.
struct tDpiSystem
{
    // Reads "AppliedDPI" into *dpi; returns the registry status, 0 on success.
    std::function<uint32_t(uint32_t* dpi)> queryAppliedDpi;
    // Loads the shell-scaling library; false when it is not there.
    std::function<bool()> loadShellScaling;
    // Resolves "SetProcessDpiAwareness"; false when it is not exported.
    std::function<bool()> resolveSetProcessDpiAwareness;
    // Calls the resolved function (its result is not looked at).
    std::function<void(int awareness)> setProcessDpiAwareness;
    std::function<void()> unloadShellScaling;
};

// The registry and the shell-scaling library "SHCore" of this machine;
// `shellScaling` is the library object, which must outlive the process's
// windows.
tDpiSystem SystemDpi(QLibrary& shellScaling);

// Who scales the window on a screen above 120 DPI: the system, as a
// bitmap (the process is made DPI-unaware), or the window itself, which
// draws at the device pixel ratio and stays sharp.
enum class tDpiScaling { BySystemAbove120, ByTheWindow };

// Reads the applied DPI, writes the "DPI Setting" lines, and, scaled by
// the system, makes the process DPI-unaware when the DPI is above 120.
// Returns the DPI in use (96 when the read failed). Runs before the
// application object exists.
uint32_t PrepareProcessDpi(const tDpiSystem& system,
                           tDpiScaling scaling = tDpiScaling::BySystemAbove120);

} // namespace platform
