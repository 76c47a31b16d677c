/*
 * Paints the calculator icon into a transparent image at the pixel size asked for. The painter's
 * scale turns grid units into pixels, so one set of coordinates serves every size. Body and screen
 * are drawn for all sizes; small icons then get nine coarse keys and return early, while larger
 * ones go on to the finer key rows.
 */
#include "AppIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace kv9art {

QImage DrawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 48 x 48 grid and scaled to the size asked for; the smallest
    // size leaves out the key rows it could not resolve.
    painter.scale(size / 48.0, size / 48.0);
    // Sizes up to 23 count as tiny. At 16 pixels an outline of 1.2 units would be 0.4 of a pixel
    // wide, so the pen grows to 2 units, about 0.67 of a pixel.
    const bool tiny = size < 24;

    const QRectF body(9, 1, 30, 46);
    QLinearGradient shade(0, body.top(), 0, body.bottom());
    shade.setColorAt(0.0, QColor(0x45474d));
    shade.setColorAt(1.0, QColor(0x26272b));
    painter.setPen(QPen(QColor(0x101113), tiny ? 2.0 : 1.2));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 5, 5);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0c0d0e));
    painter.drawRect(QRectF(12, 5, 24, 13));
    painter.setBrush(QColor(0xbdc8b0));
    painter.drawRect(QRectF(13.5, 6.5, 21, 10));
    painter.setBrush(QColor(0x2a3128));
    if (!tiny) {
        painter.drawRect(QRectF(24, 12, 2, 3));
        painter.drawRect(QRectF(27, 12, 2, 3));
        painter.drawRect(QRectF(30, 12, 2, 3));
    }

    if (tiny) {
        painter.setBrush(QColor(0xdcdcd6));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawRect(QRectF(12 + col * 9, 22 + row * 8, 6, 5));
        // Covers the light key already painted at the top right, so it has to follow the loop.
        painter.setBrush(QColor(0xf08a3e));
        painter.drawRect(QRectF(12 + 2 * 9, 22, 6, 5));
        painter.end();
        return image;
    }

    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            painter.setBrush(QColor(0x5a5d64));
            painter.drawRoundedRect(QRectF(12.5 + col * 6, 20.5 + row * 4, 5, 2.6), 1, 1);
        }
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const bool accent = row == 0 && col == 3;
            painter.setBrush(accent ? QColor(0xf08a3e) : QColor(0xe4e3de));
            painter.drawRoundedRect(QRectF(12.5 + col * 6, 30 + row * 5.3, 5, 3.8), 1, 1);
        }
    }
    painter.end();
    return image;
}

} // namespace kv9art
