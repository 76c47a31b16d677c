/*
 * Reads the user's applied DPI and, when asked, makes the process DPI-unaware through a library
 * loaded at run time. SystemDpi packs the platform's calls into a table of functions, which
 * PrepareProcessDpi runs in a fixed order: query, load, resolve, set, unload. Outside Windows the
 * table's entries report failure or do nothing, so PrepareProcessDpi needs no platform checks.
 */
#include "DpiAwareness.h"

#include "DebugLog.h"

#include <QLibrary>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

namespace {

constexpr char kLogSource[] = "app/platform/DpiAwareness.cpp";
#define LOG() KV9_DEBUG_FROM(kLogSource)

#ifdef Q_OS_WIN
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);

uint32_t QueryRegistryDpi(uint32_t* dpi)
{
    HKEY key = nullptr;
    // The result of the open is not examined: a missing key makes the query
    // fail, which is what counts.
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", 0, KEY_QUERY_VALUE,
                  &key);
    // Passes in the buffer's size, 4 bytes: a longer value gives a nonzero status instead of
    // overrunning *dpi.
    DWORD size = sizeof(*dpi);
    const LSTATUS status = RegQueryValueExW(key, L"AppliedDPI", nullptr, nullptr,
                                            reinterpret_cast<LPBYTE>(dpi), &size);
    if (key)
        RegCloseKey(key);
    return uint32_t(status);
}
#else
// ERROR_FILE_NOT_FOUND, what the registry says for a missing value.
constexpr uint32_t kNoRegistry = 2;
#endif

} // namespace

tDpiSystem SystemDpi(QLibrary& shellScaling)
{
    tDpiSystem system;
#ifdef Q_OS_WIN
    // Shared by the resolving and the calling lambda, which both outlive this function's locals.
    auto function = std::make_shared<SetProcessDpiAwarenessFn>(nullptr);
    system.queryAppliedDpi = QueryRegistryDpi;
    // Held by reference, so the library object must outlive the returned table.
    system.loadShellScaling = [&shellScaling] {
        shellScaling.setFileName(QStringLiteral("SHCore"));
        return shellScaling.load();
    };
    system.resolveSetProcessDpiAwareness = [&shellScaling, function] {
        *function = reinterpret_cast<SetProcessDpiAwarenessFn>(
            shellScaling.resolve("SetProcessDpiAwareness"));
        return *function != nullptr;
    };
    system.setProcessDpiAwareness = [function](int awareness) {
        if (*function)
            (*function)(awareness);
    };
    system.unloadShellScaling = [&shellScaling] { shellScaling.unload(); };
#else
    Q_UNUSED(shellScaling);
    system.queryAppliedDpi = [](uint32_t*) { return kNoRegistry; };
    system.loadShellScaling = [] { return false; };
    system.resolveSetProcessDpiAwareness = [] { return false; };
    system.setProcessDpiAwareness = [](int) {};
    system.unloadShellScaling = [] {};
#endif
    return system;
}

uint32_t PrepareProcessDpi(const tDpiSystem& system, tDpiScaling scaling)
{
    uint32_t dpi = 0;
    const uint32_t status = system.queryAppliedDpi(&dpi);
    LOG() << "DPI Setting";
    LOG() << dpi;
    if (status != 0)
        dpi = kDefaultDpi;
    LOG() << status;

    // ByTheWindow stops here without loading anything. Otherwise 120 loads and resolves but makes
    // no call, while 144 makes it.
    if (scaling == tDpiScaling::BySystemAbove120 && system.loadShellScaling()) {
        if (system.resolveSetProcessDpiAwareness() && dpi > kHighestAwareDpi) {
            system.setProcessDpiAwareness(kProcessDpiUnaware);
            LOG() << "PROCESS_DPI_UNAWARE";
        }
        // Comes last because the resolved address is valid only while the library stays loaded;
        // also runs when resolving failed.
        system.unloadShellScaling();
    }
    return dpi;
}

} // namespace platform
