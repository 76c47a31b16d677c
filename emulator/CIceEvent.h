// The machine's wake event "ICEEvent": an auto-reset event, created not
// signalled, signalled when the machine is woken or stopped and closed when
// it stops.
//
// On Windows it is a named event object of the system; elsewhere it is a
// small event of the machine's own with the same create, signal and close
// behaviour. Nothing waits on it: the event only marks the wake-ups. The
// machine loop's rest while the CPU sleeps is a wait of its own, which
// CIce::SetICEEvent ends beside signalling the event. Used by the GUI
// thread only.
#pragma once

#include <cstdint>

class CIceEvent
{
public:
    // The name the machine gives its event.
    static constexpr const wchar_t* kName = L"ICEEvent";

    CIceEvent() = default;
    ~CIceEvent() { Close(); }

    CIceEvent(const CIceEvent&) = delete;
    CIceEvent& operator=(const CIceEvent&) = delete;

    // Creates the event, not signalled; an event already open is closed
    // first, so no handle is ever lost. False if the system refused.
    bool Create();
    // Sets the event to signalled; nothing happens when none exists.
    void Signal();
    // Closes the event; afterwards none exists.
    void Close();
    bool Exists() const;

    // Takes the signal as a waiter would (auto-reset): true if it was
    // signalled. Nothing in the machine waits; this is for inspection.
    bool TakeSignal();
    // Signals given since the last Create.
    int32_t SignalCount() const { return signalCount; }

private:
#ifdef _WIN32
    void* handle = nullptr;
#else
    bool open = false;
    bool signalled = false;
#endif
    int32_t signalCount = 0;
};
