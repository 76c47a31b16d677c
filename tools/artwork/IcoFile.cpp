/*
 * Encodes a list of images as one icon file in memory and passes the bytes to the shared file
 * writer. EncodeIco checks the whole list first, then encodes each picture, and writes the
 * directory last, because an entry holds the size of its bitmap and an offset that depends on the
 * bitmaps before it. An empty array stands for failure, which WriteIcoFile turns into a message.
 */
#include "IcoFile.h"

#include <OutputFile.h>

#include <QDataStream>

namespace kv9art {

namespace {

constexpr int kDirectoryHeaderSize = 6;
constexpr int kDirectoryEntrySize = 16;
constexpr int kBitmapHeaderSize = 40;

int MaskRowBytes(int width)
{
    // Rounds a row of 1-bit pixels up to whole 32-bit words: width 16 gives 47 / 32 * 4 = 4 bytes,
    // width 48 gives 79 / 32 * 4 = 8.
    return (width + 31) / 32 * 4;
}

QByteArray EncodeBitmap(const QImage& picture)
{
    // Both loops below read scan lines as QRgb, which needs this format; its colours are also not
    // multiplied by alpha.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskRow = MaskRowBytes(width);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(kBitmapHeaderSize) << qint32(width) << qint32(2 * height) << quint16(1)
        << quint16(32) << quint32(0) << quint32(width * height * 4 + maskRow * height) << qint32(0)
        << qint32(0) << quint32(0) << quint32(0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    // Mask bit 1 marks a transparent pixel, most significant bit first.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Starting from zeros leaves the padding bits beyond the width clear.
        QByteArray row(maskRow, '\0');
        for (int x = 0; x < width; ++x) {
            // Partly transparent pixels keep bit 0. Pixel 10 would set 0x80 >> 2 = 0x20 in byte 1.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        // The stream operator for QByteArray would put a length before the bytes, so they are
        // written raw.
        out.writeRawData(row.constData(), row.size());
    }
    return data;
}

} // namespace

QByteArray EncodeIco(const QVector<QImage>& pictures)
{
    // The directory stores the count in 16 bits.
    if (pictures.isEmpty() || pictures.size() > 0xFFFF)
        return {};
    for (const QImage& picture : pictures) {
        if (picture.isNull() || picture.width() > 256 || picture.height() > 256)
            return {};
    }
    QVector<QByteArray> bitmaps;
    for (const QImage& picture : pictures)
        bitmaps.append(EncodeBitmap(picture));

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    // Offsets count from the start of the file: with three pictures the first bitmap begins at 6 +
    // 3 * 16 = 54.
    quint32 offset = kDirectoryHeaderSize + kDirectoryEntrySize * pictures.size();
    for (int i = 0; i < pictures.size(); ++i) {
        // A size of 256 is written as 0.
        out << quint8(pictures[i].width() & 0xFF) << quint8(pictures[i].height() & 0xFF)
            << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(bitmaps[i].size())
            << offset;
        offset += bitmaps[i].size();
    }
    for (const QByteArray& bitmap : bitmaps)
        out.writeRawData(bitmap.constData(), bitmap.size());
    return file;
}

bool WriteIcoFile(const QString& path, const QVector<QImage>& pictures, QString* error)
{
    const QByteArray data = EncodeIco(pictures);
    if (data.isEmpty()) {
        *error = QStringLiteral("an icon picture is empty or larger than 256 x 256");
        return false;
    }
    return outputfile::WriteFile(path, data, error);
}

} // namespace kv9art
