// The LCD's pictures and where the status icons sit, written once: the LCD
// composition (CLcdPicture) loads and places them, the artwork generator
// (tools/artwork) draws them at these sizes, and the tests read them here.
// Plain constants: no library needed.
#pragma once

// The icon picture table: index, file under kLcdPictureFolder (letter case
// as the resources spell it), size in pixels. Index 3 is the dot of the
// 192 x 63 matrix; index 8 (RCL) is listed but no cell uses it.
struct tLcdPictureFile
{
    const char* file;
    int width;
    int height;
};

inline constexpr char kLcdPictureFolder[] = ":/Images/Images/icon/";
inline constexpr int kLcdPictureFileCount = 19;
inline constexpr int kLcdDotPicture = 3;

inline constexpr tLcdPictureFile kLcdPictureFiles[kLcdPictureFileCount] = {
    {"CMPLX.bmp", 15, 24}, {"ANGLE.bmp", 21, 21}, {"LEFT.bmp", 24, 21}, {"Pixel.bmp", 4, 4},
    {"SHIFT.bmp", 18, 27}, {"ALPHA.bmp", 21, 27}, {"M.BMP", 27, 27},    {"STO.BMP", 30, 30},
    {"RCL.BMP", 16, 9},    {"ENG.bmp", 18, 21},   {"DEG.bmp", 17, 22},  {"RAD.bmp", 17, 22},
    {"GRA.bmp", 17, 22},   {"FIX.BMP", 39, 27},   {"SCI.BMP", 39, 27},  {"MATH.bmp", 48, 30},
    {"DOWN.BMP", 15, 27},  {"UP.BMP", 15, 27},    {"DISP.BMP", 27, 27},
};

// The status icons of display line 0: the column that drives each, its
// picture, its left edge on the 770 x 312 canvas. Every icon's top is
// kLcdIconTop.
struct tLcdIconPlace
{
    int column;
    int picture;
    int x;
};

inline constexpr int kLcdIconTop = 3;
inline constexpr int kLcdIconCount = 18;

inline constexpr tLcdIconPlace kLcdIconPlaces[kLcdIconCount] = {
    {7, 4, 4},      // SHIFT
    {15, 5, 40},    // ALPHA
    {23, 6, 75},    // M
    {31, 7, 110},   // STO
    {47, 15, 160},  // MATH
    {55, 10, 215},  // DEG
    {63, 11, 255},  // RAD
    {71, 12, 295},  // GRA
    {79, 13, 330},  // FIX
    {87, 14, 380},  // SCI
    {95, 9, 430},   // ENG
    {103, 0, 470},  // CMPLX
    {111, 1, 510},  // ANGLE
    {127, 16, 550}, // DOWN
    {135, 2, 590},  // LEFT
    {143, 16, 630}, // DOWN
    {151, 17, 670}, // UP
    {175, 18, 710}, // DISP
};
