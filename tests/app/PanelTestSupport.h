// The application object and the debug log for the window tests.
#pragma once

#include <QApplication>
#include <QRect>
#include <QStringList>

namespace paneltest {

// Creates the one QApplication of the test program (offscreen) on first use,
// and gives every window constructed afterwards the stand-in controller.
void EnsureApplication();

// The screen area the windows may use from now on (logical pixels): a
// 1280 x 1024 screen unless a test says otherwise.
void UseScreenArea(const QRect& area);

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
