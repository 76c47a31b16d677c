// The LCD picture: where every dot and status icon of the KV-9 Ultra display
// is drawn, which picture each one uses, and how display RAM becomes the
// 770 x 312 image that the front panel (scaled to its window) and the headless
// runner show.
//
// Display line L (0..63) is bit L mod 8 of display RAM page L / 8. Line 0
// drives the row of 18 status icons; lines 1..63 drive the 192 x 63 dot
// matrix, one 4 x 4 dot per column.
//
// There is one LCD per process, so the cell table and the picture table are
// process-wide. Everything here runs on one thread (the GUI thread of the
// front panel, or the runner's main thread). Display RAM changes only the on
// fields; the geometry and the pictures change only through the functions
// below (a remembered frame is reused while they stay the same).
#pragma once

#include <cstdint>

#include <QImage>
#include <QSize>

struct tLcdCell
{
    int32_t enabled; // 1: the cell is drawn when on
    int32_t on;      // current state, from display RAM
    int32_t picture; // index into the icon picture table
    int32_t x;       // left edge on the canvas
    int32_t y;       // top edge on the canvas
    QImage* loaded;  // the picture drawn for this cell; null when not enabled
};

class CLcdPicture
{
public:
    static constexpr int kLines = 64, kColumns = 192, kCanvasWidth = 770, kCanvasHeight = 312,
                         kPictureCount = 19;
    static constexpr int kPages = kLines / 8;
    static constexpr int kDotPicture = 3;

    static tLcdCell& Cell(int line, int column);
    // The resource path of icon picture `index` (0..18); null outside.
    static const char* PicturePath(int index);

    // Dot lines 1..63: every column enabled, picture 3, at (1 + 4c, 41 + 4L).
    static void BuildDotTable();
    // Icon line 0: the 18 enabled icon columns; every other column disabled.
    static void BuildIconRow();
    // Loads the 19 pictures from the resources and points every enabled
    // cell at its picture. A picture that cannot be loaded stays empty and
    // draws nothing. Cells with the same picture share one loaded image.
    static void LoadPictures();
    // The same, left to the first picture composed (Compose, ComposeCanvas,
    // ComposeReference) or replaced (InstallPicture): a run that draws no
    // picture never reads them. Until then the cells have no picture.
    static void LoadPicturesWhenDrawn();
    // Replaces icon picture `index` with `picture` for every enabled cell
    // that uses it (for tools and tests that bring their own artwork).
    static void InstallPicture(int index, const QImage& picture);
    // Frees the loaded pictures and nulls every cell's picture pointer.
    static void ReleasePictures();

    // cells[0..191] of display RAM page `page` (0..7) switch the enabled
    // cells of lines 8 * page .. 8 * page + 7 on or off; disabled cells are
    // never changed. Out-of-range pages and a null buffer are ignored.
    static void DecodePage(int page, const int32_t* cells);
    // Every cell off (the on fields only).
    static void SwitchAllOff();

    // The picture of the current on fields, scaled by `ratio` with smooth
    // filtering. The unscaled canvas is written directly (the pictures are
    // opaque, so drawing one is copying its pixels); a frame whose cells,
    // pictures and ratio equal the previous frame's reuses that frame's
    // image, which carries the same pixels.
    static QImage Compose(double ratio);
    // The same picture, drawn the plain way: a white canvas, a painter with
    // antialiasing and smooth picture transformation, every enabled cell
    // that is on drawn unscaled at its (x, y), then the smooth scaling.
    static QImage ComposeReference(double ratio);
    // (int(ratio * 770 + 0.5), int(ratio * 312 + 0.5)); (0, 0) for a ratio
    // that is not a positive finite number or gives no representable size.
    static QSize ScaledSize(double ratio);

    // The unscaled 770 x 312 canvas of the current on fields.
    static QImage ComposeCanvas();
};
