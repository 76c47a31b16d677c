#include "PanelTestSupport.h"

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
    static int argc = 1;
    static char name[] = "test_panel";
    static char* argv[] = {name, nullptr};
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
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
