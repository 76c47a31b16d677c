/*
 * Gives the process one Qt application object built from a made-up command line, and filters Qt's
 * messages so that debug and info lines are dropped while warnings and worse still print.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>

namespace kv9fuzz {

namespace {

void DropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qt_message_output(type, context, text);
}

} // namespace

void InitializeProcess()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as app.
    static int argc = 1;
    static char name[] = "kv9fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv9run"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0"));
    qInstallMessageHandler(&DropDebugLines);
}

} // namespace kv9fuzz
