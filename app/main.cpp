// Start-up: the display scaling first (before any window exists), then the
// application object and the main window, whose constructor starts the
// emulated calculator; tear-down in reverse order.
#include "mainwindow.h"
#include "platform/DpiAwareness.h"

#include <QApplication>
#include <QLibrary>

int main(int argc, char* argv[])
{
    // Declared first so that it is destroyed last, after the application.
    QLibrary shellScaling;
    platform::PrepareProcessDpi(platform::SystemDpi(shellScaling));

    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    return application.exec();
}
