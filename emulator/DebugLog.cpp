/*
 * Hands every caller the same logging category, constructed on first use.
 */
#include "DebugLog.h"

namespace kv9log {

const QLoggingCategory& Emulator()
{
    static const QLoggingCategory category("kv9.emulator");
    return category;
}

} // namespace kv9log
