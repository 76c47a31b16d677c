// Reading an input file whole, only when it is a regular file: a folder, a FIFO, a
// device or a socket is refused before anything is read (so that neither a FIFO
// without a writer nor an endless device can stall or exhaust the reader).
#pragma once

#include <QByteArray>
#include <QString>

namespace kv9asm {

struct RegularFileRead
{
    bool ok = false;
    QByteArray data; // at most the limit's bytes, from the start of the file
    qint64 size = 0; // the file's whole size
    QString problem; // when !ok: "no such file", "it is a folder", ...
};

// Reads up to `limit` bytes of the file at `path`. The caller decides what a
// larger file means (`size` says how large it is).
RegularFileRead ReadRegularFile(const QString& path, qint64 limit);

} // namespace kv9asm
