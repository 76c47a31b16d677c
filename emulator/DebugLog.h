// The machine's and the front panel's diagnostic lines: debug-level
// messages in the logging category "kv9.diagnostics", tagged with the
// source file and the operation that wrote them (also in release builds,
// where Qt's own macros leave the location out). They are on by default;
// QT_LOGGING_RULES="kv9.diagnostics.debug=false" silences them.
#pragma once

#include <QDebug>
#include <QLoggingCategory>

namespace kv9 {

// The one category of the diagnostic lines (one object for the process).
inline const QLoggingCategory& Diagnostics()
{
    static const QLoggingCategory category("kv9.diagnostics", QtDebugMsg);
    return category;
}

} // namespace kv9

// A diagnostic line written from `source`; nothing is formatted while the
// category's debug level is off.
#define KV9_DEBUG_FROM(source)                                                                     \
    for (bool kv9DebugOn = kv9::Diagnostics().isDebugEnabled(); kv9DebugOn; kv9DebugOn = false)    \
    QMessageLogger(source, __LINE__, Q_FUNC_INFO, kv9::Diagnostics().categoryName())               \
        .debug()                                                                                   \
        .noquote()
