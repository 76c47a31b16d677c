// The floor the idle benchmark compares the window with: an empty Qt Widgets
// application that shows a window of the emulator's size and runs a 10 ms
// timer that does nothing, as a window that polls its display would.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("kv9idlefloor"));
    window.setGeometry(0, 0, 306, 671);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {});
    poll.start(10);
    return app.exec();
}
