// The memory a calculator keeps while it is off, kept in a file while the
// emulator is closed: the data memory that ON keeps (common RAM, then banks
// 0..63 of banked RAM, one byte per cell, as the controller saves it for ON)
// together with the identity of the program image that wrote it.
//
// File layout, all numbers little-endian (kFileBytes in all):
//
//   offset  size   contents
//   0       8      magic "KV9M\r\n\x1a\n"
//   8       4      format version (kVersion)
//   12      4      size of the program image in bytes
//   16      32     SHA-256 of the program image
//   48      4      size of the data memory that follows (kDataBytes)
//   52      34816  the data memory
//   34868   32     SHA-256 of bytes 0 .. 34867
//
// A file is used only when every field checks out and the image identity is
// that of the image running now; anything else is refused as a whole, so a
// restore is never partial. Files are written with outputfile::OutputFile:
// replaced atomically, and only when they are the emulator's own.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace KeptMemory {

constexpr char kMagic[8] = {'K', 'V', '9', 'M', '\r', '\n', '\x1a', '\n'};
constexpr uint32_t kVersion = 1;
constexpr int kDataBytes = 0x8800;
constexpr int kHashBytes = 32;
constexpr int kHeaderBytes = 8 + 4 + 4 + kHashBytes + 4;
constexpr int kFileBytes = kHeaderBytes + kDataBytes + kHashBytes;

// The file name in the user's application data folder
// (QStandardPaths::AppDataLocation): the built-in firmware's memory.
constexpr char kDefaultFileName[] = "memory.kv9m";
QString DefaultPath();

// Which program image a memory belongs to: its size and SHA-256.
struct ImageIdentity
{
    uint32_t size = 0;
    QByteArray sha256; // empty: no image
    static ImageIdentity Of(const QByteArray& image);
    bool IsValid() const { return sha256.size() == kHashBytes; }
    bool operator==(const ImageIdentity& other) const
    {
        return size == other.size && sha256 == other.sha256;
    }
};

// The file name of an image's memory: kDefaultFileName for the built-in
// firmware (`builtIn`), and for every other image a file of its own named by
// its identity, "memory-" and the first 16 hex digits of its SHA-256, then
// ".kv9m"; so a run of another image never touches the calculator's memory.
QString FileNameFor(const ImageIdentity& image, const ImageIdentity& builtIn);

enum class Status {
    Ok,
    Missing,       // no file
    NotAFile,      // a folder or another non-regular file
    Unreadable,    // cannot be opened or read
    Empty,         // zero bytes
    NotKeptMemory, // wrong magic
    WrongVersion,
    Truncated,  // shorter than its layout
    Damaged,    // sizes or checksum do not match
    OtherImage, // written by another program image
};

struct Result
{
    Status status = Status::Missing;
    QString reason; // what is wrong, for a diagnostic line; empty when Ok
    bool ok() const { return status == Status::Ok; }
};

// The whole validation of a file's bytes, without touching any file: on
// success *data holds the kDataBytes of data memory; on failure *data is
// left as it was.
Result Parse(const QByteArray& bytes, const ImageIdentity& image, QByteArray* data);

// The file's bytes for a data memory of kDataBytes (empty for another size
// or an invalid identity).
QByteArray Serialize(const ImageIdentity& image, const QByteArray& data);

// Reads and validates a file (regular files only, never more than one byte
// beyond kFileBytes).
Result Load(const QString& path, const ImageIdentity& image, QByteArray* data);

// Writes the file atomically, creating its folder, and removes the temporary
// files an interrupted save left beside it. A name that leads to a device or
// a FIFO with a reader is written in place; a regular file that is not a
// kept-memory file (a link to a file of the user's) is never replaced. On
// failure the previous file is left untouched and *error says why.
bool Save(const QString& path, const ImageIdentity& image, const QByteArray& data, QString* error);

} // namespace KeptMemory
