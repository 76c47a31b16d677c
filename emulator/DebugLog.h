// The machine's diagnostic lines: debug-level messages on the Qt message log
// in the logging category "kv9.emulator", tagged with the source file and
// the operation that wrote them (also in release builds, where Qt's own
// macros leave the location out). A user silences them with
// QT_LOGGING_RULES="kv9.emulator.debug=false".
#pragma once

#include <QDebug>
#include <QLoggingCategory>

namespace kv9log {
const QLoggingCategory& Emulator();
}

#define KV9_DEBUG_FROM(source)                                                                     \
    for (bool kv9LogOn = kv9log::Emulator().isDebugEnabled(); kv9LogOn; kv9LogOn = false)          \
    QMessageLogger(source, __LINE__, Q_FUNC_INFO, kv9log::Emulator().categoryName())               \
        .debug()                                                                                   \
        .noquote()
