// The pictures of the LCD: the dot of the 192 x 63 matrix and the status
// icons of the top row, as the display controller's picture table numbers
// them. Every picture is a dark drawing on white, stored as a 24-bit bitmap.
#pragma once

#include <QImage>
#include <QString>

namespace kv9art {

struct LcdPicture
{
    const char* file; // name under Images/icon/, letter case as the table loads it
    int width;
    int height;
};

constexpr int kLcdPictureCount = 19;
constexpr int kDotPicture = 3;

inline constexpr LcdPicture kLcdPictures[kLcdPictureCount] = {
    {"CMPLX.bmp", 15, 24}, {"ANGLE.bmp", 21, 21}, {"LEFT.bmp", 24, 21}, {"Pixel.bmp", 4, 4},
    {"SHIFT.bmp", 18, 27}, {"ALPHA.bmp", 21, 27}, {"M.BMP", 27, 27},    {"STO.BMP", 30, 30},
    {"RCL.BMP", 16, 9},    {"ENG.bmp", 18, 21},   {"DEG.bmp", 17, 22},  {"RAD.bmp", 17, 22},
    {"GRA.bmp", 17, 22},   {"FIX.BMP", 39, 27},   {"SCI.BMP", 39, 27},  {"MATH.bmp", 48, 30},
    {"DOWN.BMP", 15, 27},  {"UP.BMP", 15, 27},    {"DISP.BMP", 27, 27},
};

// Where the icons of display line 0 sit on the 770 x 312 LCD canvas.
struct LcdIconCell
{
    int column;
    int picture;
    int x;
};

constexpr int kLcdIconCellCount = 18;
constexpr int kLcdIconTop = 3;
constexpr int kLcdCanvasWidth = 770;
constexpr int kLcdCanvasHeight = 312;

inline constexpr LcdIconCell kLcdIconCells[kLcdIconCellCount] = {
    {7, 4, 4},     {15, 5, 40},    {23, 6, 75},   {31, 7, 110},   {47, 15, 160},  {55, 10, 215},
    {63, 11, 255}, {71, 12, 295},  {79, 13, 330}, {87, 14, 380},  {95, 9, 430},   {103, 0, 470},
    {111, 1, 510}, {127, 16, 550}, {135, 2, 590}, {143, 16, 630}, {151, 17, 670}, {175, 18, 710},
};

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
QImage DrawLcdPreview(const QImage (&pictures)[kLcdPictureCount]);

} // namespace kv9art
