// The machine's diagnostic lines: debug-level messages on the Qt message log,
// tagged with the source file and the operation that wrote them (also in
// release builds, where Qt's own macros leave the location out).
#pragma once

#include <QDebug>

#define KV9_DEBUG_FROM(source) QMessageLogger(source, __LINE__, Q_FUNC_INFO).debug().noquote()
