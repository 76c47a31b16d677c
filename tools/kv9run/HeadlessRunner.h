// The headless runner: the calculator's machine without a window. It loads
// an image through the emulator controller, clicks keys, runs for a while
// and then reports the display and the machine state.
//
// With the virtual clock the machine is caller-driven: this thread runs the
// passes of the machine loop itself (CIce::Pass, the same pass the worker
// thread runs) and advances the virtual clock by a fixed amount before
// every pass, so a run depends on nothing but its arguments. With the host
// clock the machine runs on its worker thread exactly as under the window.
#pragma once

#include "RunOptions.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>

class CEmuCpu;

namespace kv9run {

// Exit statuses of the command.
enum ExitStatus : int {
    kExitCompleted = 0,
    kExitBadArguments = 2,
    kExitHalted = 3,
    kExitNoResult = 4, // --result: the display shows no result
};

// The machine state as one JSON object.
QJsonObject MachineState(const CEmuCpu& emu, int64_t passes, bool halted);
// Display RAM as 64 lines of 192 characters, '#' set and '.' clear.
QByteArray LcdText(const CEmuCpu& emu);

// The command itself: arguments (program name first) in, exit status out.
// Standard output and standard error are the two devices.
int Main(const QStringList& arguments, QIODevice& out, QIODevice& err);

} // namespace kv9run
