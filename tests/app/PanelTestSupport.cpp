#include "PanelTestSupport.h"

#include "FakeController.h"
#include "mainwindow.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

namespace paneltest {

namespace {
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        g_lines << message;
}
} // namespace

void EnsureApplication()
{
    if (qApp)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and the kept memory of this test program only: a folder
    // of its own, gone when it ends.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication::setOrganizationName("kv9emu");
    QCoreApplication::setApplicationName("kv9emu");
    static int argc = 1;
    static char name[] = "test_panel";
    static char* argv[] = {name, nullptr};
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    // Every window of the test program drives the stand-in, never a machine.
    MainWindow::SetControllerFactory(fake::MakeController);
    UseScreenArea(QRect(0, 0, 1280, 1024));
}

void UseScreenArea(const QRect& area)
{
    MainWindow::SetAvailableArea([area](const QWidget*) { return area; });
}

void ClearSettings()
{
    QSettings().clear();
}

DebugLog::DebugLog()
{
    g_lines.clear();
    g_previous = qInstallMessageHandler(Collect);
}

DebugLog::~DebugLog()
{
    qInstallMessageHandler(g_previous);
}

const QStringList& DebugLog::Lines() const
{
    return g_lines;
}

void DebugLog::Clear()
{
    g_lines.clear();
}

} // namespace paneltest
