// The one native window message the front panel reacts to: a left click on
// the title bar's system-menu icon (WM_SYSCOMMAND with SC_MOUSEMENU), which
// opens the about box instead of the menu. Only Windows has that message;
// elsewhere the about box is on F1.
#pragma once

#include <cstdint>

#include <QtGlobal>

class QByteArray;

namespace platform {

constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kScMouseMenu = 0xF090;

#ifdef Q_OS_WIN
constexpr bool kHasSystemMenuMessage = true;
#else
constexpr bool kHasSystemMenuMessage = false;
#endif

// When the native event is a Windows message WM_SYSCOMMAND, stores its
// command (wParam & 0xFFF0) and returns true. Events of any other type are
// not Windows messages and are never read as one.
bool ReadSystemCommand(const QByteArray& eventType, void* message, uint32_t* command);

} // namespace platform
