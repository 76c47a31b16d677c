// The application object and the debug log for the window tests.
#pragma once

#include <QApplication>
#include <QStringList>

namespace paneltest {

// Creates the one QApplication of the test program (offscreen) on first use,
// and gives every window constructed afterwards the stand-in controller.
void EnsureApplication();

// Forgets what earlier windows of the test program kept in the settings.
void ClearSettings();

// Collects the debug lines written while it exists.
class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    const QStringList& Lines() const;
    void Clear();
};

} // namespace paneltest
