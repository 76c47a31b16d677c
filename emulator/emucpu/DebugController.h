// What the debugger window asks of the emulator controller: the one
// debugging core the machine loop asks (CDebugger), holding the machine at
// a pass boundary and letting it go on, the standing machine to look at and
// edit, and the machine state files.
//
// Every call comes from the GUI thread. The debugger's settings are changed
// only while the machine stands (Pause first); the loop then follows them
// from Continue on.
#pragma once

#include <QString>

class CDebugger;
class CIce;

class DebugController
{
public:
    virtual ~DebugController() = default;

    virtual CDebugger& Debugger() = 0;
    // Holds the machine between two passes; true when it stands afterwards
    // (also when it stood already: stopped by the debugger, or halted).
    virtual bool Pause() = 0;
    // Lets a standing machine go on, under what is set in Debugger().
    virtual void Continue() = 0;
    // True while the machine stands: paused, stopped by the debugger or
    // halted on an unknown word.
    virtual bool IsStopped() const = 0;
    // The machine while it stands, for the views and for editing memory;
    // null while it runs.
    virtual CIce* StandingMachine() = 0;

    // The machine state file (emulator/snapshot): saved and loaded between
    // two passes; a running machine goes on afterwards. False with a message
    // for the user when it fails; a refused file leaves the machine as it was.
    virtual bool SaveState(const QString& path, QString* error) = 0;
    virtual bool LoadState(const QString& path, QString* error) = 0;

protected:
    DebugController() = default;
    DebugController(const DebugController&) = delete;
    DebugController& operator=(const DebugController&) = delete;
};
