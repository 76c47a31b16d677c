/*
 * Turns the 34816-byte data memory into a checksummed file and back. Save builds the bytes with
 * Serialize and hands them to OutputFile; Load reads a bounded number of bytes and leaves the
 * verdict to Parse, which needs no file. The caller passes the identity of the running image to
 * both directions: Serialize stores it and Parse compares it. Nothing is remembered between calls,
 * and failures come back as a Result or as false with a text, so the caller decides what to do
 * without a memory.
 */
#include "KeptMemory.h"

#include <OutputFile.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace KeptMemory {

namespace {

constexpr int kVersionAt = 8;
constexpr int kImageSizeAt = 12;
constexpr int kImageHashAt = 16;
constexpr int kDataSizeAt = kImageHashAt + kHashBytes;
constexpr int kDataAt = kHeaderBytes;
constexpr int kChecksumAt = kDataAt + kDataBytes;
// 16 + 32 puts the data size at 48, and its 4 bytes end at 52. A header field added without moving
// these offsets stops the build here.
static_assert(kDataSizeAt + 4 == kHeaderBytes, "the header ends with the data size");

// Does not check the range: the caller makes sure that offset + 4 bytes exist, which Parse does
// with its size tests before the reads.
uint32_t U32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void AppendU32(QByteArray& bytes, uint32_t value)
{
    char le[4];
    qToLittleEndian<quint32>(value, le);
    bytes.append(le, 4);
}

QByteArray Sha256(const char* data, int size)
{
    // fromRawData wraps the caller's bytes without copying them, so they must stay unchanged until
    // the hash is done.
    return QCryptographicHash::hash(QByteArray::fromRawData(data, size),
                                    QCryptographicHash::Sha256);
}

Result Fail(Status status, const QString& reason)
{
    return Result{status, reason};
}

} // namespace

QString DefaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without this test QDir would take the empty name for the current folder and the file would
    // land there.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QString::fromLatin1(kDefaultFileName));
}

ImageIdentity ImageIdentity::Of(const QByteArray& image)
{
    ImageIdentity identity;
    identity.size = uint32_t(image.size());
    identity.sha256 = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    return identity;
}

QString FileNameFor(const ImageIdentity& image, const ImageIdentity& builtIn)
{
    if (image == builtIn)
        return QString::fromLatin1(kDefaultFileName);
    // 16 hex digits are the first 8 bytes of the hash. Should two images share them they would
    // share a file name, but Parse compares the whole identity and answers OtherImage.
    constexpr int kNameHexDigits = 16;
    return QStringLiteral("memory-%1.kv9m")
        .arg(QString::fromLatin1(image.sha256.toHex().left(kNameHexDigits)));
}

Result Parse(const QByteArray& bytes, const ImageIdentity& image, QByteArray* data)
{
    const int size = bytes.size();
    if (size == 0)
        return Fail(Status::Empty, QStringLiteral("the file is empty"));
    // A short file is compared as far as it goes: the 4 bytes "KV9M" pass here and are reported as
    // truncated below, while 4 other bytes are reported as not a kept-memory file.
    const int magicBytes = qMin(size, int(sizeof kMagic));
    if (std::memcmp(bytes.constData(), kMagic, size_t(magicBytes)) != 0)
        return Fail(Status::NotKeptMemory, QStringLiteral("it is not a kept-memory file"));
    if (size < kVersionAt + 4)
        return Fail(
            Status::Truncated,
            QStringLiteral("the file is truncated (%1 of %2 bytes)").arg(size).arg(kFileBytes));
    // Comes before the test for the full length, because another format version may have another
    // length and should be reported as a version, not as damage.
    const uint32_t version = U32At(bytes, kVersionAt);
    if (version != kVersion)
        return Fail(
            Status::WrongVersion,
            QStringLiteral("the file has format version %1, not %2").arg(version).arg(kVersion));
    if (size < kFileBytes)
        return Fail(
            Status::Truncated,
            QStringLiteral("the file is truncated (%1 of %2 bytes)").arg(size).arg(kFileBytes));
    // Load reads at most 34901 bytes, one more than the 34900 of the layout, so a longer file ends
    // up here whatever its real length.
    if (size > kFileBytes)
        return Fail(Status::Damaged,
                    QStringLiteral("the file is damaged (longer than %1 bytes)").arg(kFileBytes));
    if (U32At(bytes, kDataSizeAt) != uint32_t(kDataBytes))
        return Fail(Status::Damaged, QStringLiteral("the file is damaged (data size %1, not %2)")
                                         .arg(U32At(bytes, kDataSizeAt))
                                         .arg(kDataBytes));
    // The checksum covers the header too, so a flipped bit in the stored identity is reported as
    // damage and not as another image.
    if (Sha256(bytes.constData(), kChecksumAt) != bytes.mid(kChecksumAt, kHashBytes))
        return Fail(Status::Damaged, QStringLiteral("the file is damaged (checksum mismatch)"));
    ImageIdentity saved;
    saved.size = U32At(bytes, kImageSizeAt);
    saved.sha256 = bytes.mid(kImageHashAt, kHashBytes);
    if (!(saved == image))
        return Fail(Status::OtherImage, QStringLiteral("it was saved by another program image"));
    *data = bytes.mid(kDataAt, kDataBytes);
    return Result{Status::Ok, QString()};
}

QByteArray Serialize(const ImageIdentity& image, const QByteArray& data)
{
    // Save takes the empty result as "nothing to save", before it has touched the disk.
    if (data.size() != kDataBytes || !image.IsValid())
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(kFileBytes);
    bytes.append(kMagic, int(sizeof kMagic));
    AppendU32(bytes, kVersion);
    AppendU32(bytes, image.size);
    bytes.append(image.sha256);
    AppendU32(bytes, uint32_t(kDataBytes));
    bytes.append(data);
    // The argument is computed before append changes the array, so the hash covers just the 34868
    // bytes in front of it.
    bytes.append(Sha256(bytes.constData(), bytes.size()));
    return bytes;
}

Result Load(const QString& path, const ImageIdentity& image, QByteArray* data)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Fail(Status::Missing, QStringLiteral("there is no such file"));
    if (info.isDir())
        return Fail(Status::NotAFile, QStringLiteral("it is a folder"));
    // A device or a pipe could block the start-up or never end.
    std::error_code error;
    // The overload with an error code does not throw; a failed query yields false and is refused
    // as well.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path.toStdString()), error))
        return Fail(Status::NotAFile, QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(Status::Unreadable, file.errorString());
    // One byte more than the layout tells a longer file from a whole one.
    const QByteArray bytes = file.read(kFileBytes + 1);
    // A failed read can return few or no bytes; without this test Parse would call the file
    // truncated or empty.
    if (file.error() != QFileDevice::NoError)
        return Fail(Status::Unreadable, file.errorString());
    return Parse(bytes, image, data);
}

bool Save(const QString& path, const ImageIdentity& image, const QByteArray& data, QString* error)
{
    const QByteArray bytes = Serialize(image, data);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("nothing to save");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder \"%1\"").arg(folder);
        return false;
    }
    // Only a file of the emulator's own is replaced: a file of the user's that the name
    // leads to (through a link) is left as it is.
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() > 0) {
        // Only the magic counts: a damaged file or one of another image is replaced, while a
        // non-empty file shorter than 8 bytes does not match and stays. The handle closes with
        // this block, before OutputFile opens the same path.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) &&
            file.read(int(sizeof kMagic)) != QByteArray(kMagic, int(sizeof kMagic))) {
            *error = QStringLiteral("it is not a kept-memory file, and it is left as it is");
            return false;
        }
    }
    outputfile::OutputFile file(path);
    file.SetRemoveStrays(true);
    // Closing the window must not wait for a reader.
    file.SetFailOnFifoWithoutReader(true);
    // The first step that fails skips the rest, so Commit runs only after a complete Write.
    if (!file.Open() || !file.Write(bytes) || !file.Commit()) {
        *error = file.Error();
        return false;
    }
    return true;
}

} // namespace KeptMemory
