// The pictures of the LCD: the dot of the 192 x 63 matrix and the status
// icons of the top row, as the display controller's picture table numbers
// them. Every picture is a dark drawing on white, stored as a 24-bit bitmap.
#pragma once

#include "LcdLayout.h"

#include <QImage>
#include <QString>

namespace kv9art {

// The pictures (kLcdPictureFiles: file, size) and the icons' places
// (kLcdIconPlaces) are the LCD composition's, in LcdLayout.h.

constexpr int kLcdCanvasWidth = 770;
constexpr int kLcdCanvasHeight = 312;

// Top-left corner of the dot of display line 1..63, column 0..191, on the canvas.
constexpr int DotX(int column)
{
    return 1 + 4 * column;
}
constexpr int DotY(int line)
{
    return 41 + 4 * line;
}

// Draws picture index 0..18 at its exact size: grey levels only, white ground.
QImage DrawLcdPicture(int index);

// The canvas with every icon on and a test pattern of dots, for checking by
// eye that every picture fits its cell.
QImage DrawLcdPreview(const QImage (&pictures)[kLcdPictureFileCount]);

} // namespace kv9art
