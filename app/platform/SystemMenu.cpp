/*
 * Picks the system command out of a native Windows event; on other platforms it answers false for
 * every event.
 */
#include "SystemMenu.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {

bool ReadSystemCommand(const QByteArray& eventType, void* message, uint32_t* command)
{
#ifdef Q_OS_WIN
    if (!message || eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SYSCOMMAND)
        return false;
    // Windows uses the low four bits itself, so 0xF093 is stored as 0xF090, which equals
    // kScMouseMenu.
    if (command)
        *command = uint32_t(msg->wParam & 0xFFF0);
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(command);
    return false;
#endif
}

} // namespace platform
