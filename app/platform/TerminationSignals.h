// A desktop session ends its programs with SIGTERM (and a terminal with
// SIGINT): the emulator then closes its window as if the user had, so the
// calculator's memory and the window's settings are kept. Only POSIX
// systems have these signals; elsewhere this does nothing.
#pragma once

class QWidget;

namespace platform {

// From now on SIGTERM, SIGINT and SIGHUP close `window` (on the GUI
// thread, through the event loop). Call once, after the window exists.
void CloseOnTerminationSignals(QWidget* window);

} // namespace platform
