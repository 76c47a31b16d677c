/*
 * Implements one auto-reset event twice, as a Win32 object or as two flags; Signal and TakeSignal
 * have no effect until Create succeeds.
 */
#include "CIceEvent.h"

#ifdef _WIN32
#include <windows.h>

bool CIceEvent::Create()
{
    Close();
    // Auto-reset, not signalled.
    handle = CreateEventW(nullptr, FALSE, FALSE, kName);
    signalCount = 0;
    return handle != nullptr;
}

void CIceEvent::Signal()
{
    if (!handle)
        return;
    SetEvent(static_cast<HANDLE>(handle));
    ++signalCount;
}

void CIceEvent::Close()
{
    if (!handle)
        return;
    CloseHandle(static_cast<HANDLE>(handle));
    // Null makes a later Close, such as the destructor's, do nothing.
    handle = nullptr;
}

bool CIceEvent::Exists() const
{
    return handle != nullptr;
}

bool CIceEvent::TakeSignal()
{
    // The zero timeout polls without blocking, and a successful wait also resets the event.
    return handle && WaitForSingleObject(static_cast<HANDLE>(handle), 0) == WAIT_OBJECT_0;
}

#else

bool CIceEvent::Create()
{
    Close();
    open = true;
    signalled = false;
    signalCount = 0;
    return true;
}

void CIceEvent::Signal()
{
    if (!open)
        return;
    signalled = true;
    ++signalCount;
}

void CIceEvent::Close()
{
    open = false;
    signalled = false;
}

bool CIceEvent::Exists() const
{
    return open;
}

bool CIceEvent::TakeSignal()
{
    // Two Signals before one take give a single true, though signalCount reads 2.
    const bool was = open && signalled;
    signalled = false;
    return was;
}

#endif
