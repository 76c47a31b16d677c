// What the harnesses share: a Qt application object for the process, and the
// machine's diagnostic lines kept off standard error.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace kv9fuzz {

// Once per process, before the first input.
void InitializeProcess();

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace kv9fuzz
