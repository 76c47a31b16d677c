// Writer of Windows icon files holding several sizes of one picture.
//
// Qt's own icon writer stores a single picture per file, but a window icon
// should come in the sizes the desktop asks for, so the container is written
// here: a 6-byte directory header, one 16-byte entry per picture, then each
// picture as a device-independent bitmap of 32 bits per pixel (blue, green,
// red, alpha; rows bottom-up) followed by its 1-bit transparency mask. The
// bitmap header gives twice the picture's height because the colour rows and
// the mask rows count together. All numbers are little-endian.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

namespace kv9art {

// Pictures must be 1..256 pixels wide and high; returns an empty array otherwise.
QByteArray EncodeIco(const QVector<QImage>& pictures);

// Writes the file; on failure returns false with the reason in *error.
bool WriteIcoFile(const QString& path, const QVector<QImage>& pictures, QString* error);

} // namespace kv9art
