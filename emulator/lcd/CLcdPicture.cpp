/*
 * Composes the image of the LCD from a table of cells, where a cell has a position, a picture
 * index and an on flag. The Build functions set the geometry, LoadPictures then links enabled
 * cells to their images, DecodePage sets the on flags from display memory, and Compose draws the
 * lit cells on a white canvas and scales it. Frames with only opaque pictures are made by copying
 * rows, others by QPainter. The state is file-wide and without locks, so calls must not overlap.
 * Changes to geometry or pictures must end in DropLastFrame, or Compose may return the remembered
 * frame.
 */
#include "CLcdPicture.h"

#include "LcdLayout.h"

#include <QByteArray>
#include <QPainter>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

tLcdCell g_cells[CLcdPicture::kLines][CLcdPicture::kColumns];

// PicturePaths indexes kLcdPictureFiles up to kPictureCount, so the two counts must agree.
static_assert(CLcdPicture::kPictureCount == kLcdPictureFileCount);
static_assert(CLcdPicture::kDotPicture == kLcdDotPicture);

// The resource path of every picture.
const std::array<QByteArray, CLcdPicture::kPictureCount>& PicturePaths()
{
    // Built at the first call and kept until the program ends, so the pointers PicturePath returns
    // stay valid.
    static const std::array<QByteArray, CLcdPicture::kPictureCount> paths = [] {
        std::array<QByteArray, CLcdPicture::kPictureCount> built;
        for (int index = 0; index < CLcdPicture::kPictureCount; ++index)
            built[size_t(index)] = QByteArray(kLcdPictureFolder) + kLcdPictureFiles[index].file;
        return built;
    }();
    return paths;
}

constexpr int kDotLeft = 1, kDotTop = 41, kDotPitch = 4;

// The loaded pictures, shared by every cell that uses the same index.
QImage* g_pictures[CLcdPicture::kPictureCount] = {};

// Bumped whenever the geometry or a picture changes, so a remembered frame
// is never reused across such a change.
uint64_t g_generation = 1;

// The previous frame: which cells were lit, at which ratio and generation.
uint8_t g_lit[CLcdPicture::kLines][CLcdPicture::kColumns];
// These describe what g_lastFrame was made from and mean nothing while that image is null.
uint8_t g_lastLit[CLcdPicture::kLines][CLcdPicture::kColumns];
double g_lastRatio = 0.0;
uint64_t g_lastGeneration = 0;
QImage g_lastFrame;

// LoadPicturesWhenDrawn was called, and no picture has been loaded since.
bool g_loadWhenDrawn = false;

// Must run before the lit cells are collected: until the pictures are loaded the cells' `loaded`
// is null and they would count as unlit. LoadPictures clears the flag, so the work is done once.
void LoadPicturesIfAsked()
{
    if (g_loadWhenDrawn)
        CLcdPicture::LoadPictures();
}

bool IsOpaque(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return true;
    // A picture with an alpha channel still counts as opaque when all its alpha values are 255. In
    // ARGB32 a pixel is one QRgb, whatever format the picture had.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

// How one picture goes onto the canvas: its pixels in the canvas format
// when it is opaque (drawing it is then a copy), or the painter otherwise.
struct tPictureView
{
    QImage pixels; // RGB32; null when the picture needs blending or is empty
    bool blend = false;
};
tPictureView g_views[CLcdPicture::kPictureCount];

tPictureView ViewOf(const QImage& picture)
{
    tPictureView view;
    // A null picture, such as one that failed to load, gets no pixels and no blending; CopyPicture
    // then sees a width of 0 and draws nothing.
    if (picture.isNull())
        return view;
    if (!IsOpaque(picture)) {
        // The pixels stay null: one lit cell of this kind sends the whole frame to PaintCanvas, so
        // CopyCanvas does not need them.
        view.blend = true;
        return view;
    }
    view.pixels = picture.convertToFormat(QImage::Format_RGB32);
    return view;
}

// Compose compares only lit flags, ratio and generation, so it cannot see by itself that a picture
// was exchanged or a cell moved.
void DropLastFrame()
{
    ++g_generation;
    g_lastFrame = QImage();
}

// Copies an opaque RGB32 picture onto the canvas at (x, y), clipped to it.
void CopyPicture(uchar* canvas, qsizetype canvasStride, const QImage& picture, int x, int y)
{
    int left = x, top = y, srcX = 0, srcY = 0;
    int width = picture.width(), height = picture.height();
    // A picture 10 wide at x = -3 starts at its column 3 with 7 columns left, drawn from canvas
    // column 0.
    if (left < 0) {
        srcX = -left;
        width += left;
        left = 0;
    }
    if (top < 0) {
        srcY = -top;
        height += top;
        top = 0;
    }
    width = qMin(width, CLcdPicture::kCanvasWidth - left);
    height = qMin(height, CLcdPicture::kCanvasHeight - top);
    // Reached by null pictures and by those wholly off the canvas. A negative width would
    // otherwise become a huge size in memcpy.
    if (width <= 0 || height <= 0)
        return;
    const uchar* src = picture.constScanLine(srcY) + srcX * 4;
    const qsizetype srcStride = picture.bytesPerLine();
    uchar* dst = canvas + top * canvasStride + left * 4;
    for (int row = 0; row < height; ++row, src += srcStride, dst += canvasStride)
        std::memcpy(dst, src, size_t(width) * 4);
}

QImage ScaleCanvas(const QImage& canvas, double ratio)
{
    const QSize size = CLcdPicture::ScaledSize(ratio);
    // An unusable or tiny ratio gives a null image here, which Compose does not reuse.
    if (size.isEmpty())
        return QImage();
    return canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage BlankCanvas()
{
    QImage canvas(CLcdPicture::kCanvasWidth, CLcdPicture::kCanvasHeight, QImage::Format_RGB32);
    // A new QImage has undefined contents. Its RGB32 format is the one ViewOf converts to, which
    // lets rows be copied byte for byte.
    canvas.fill(Qt::white);
    return canvas;
}

// Handles opaque and blended pictures alike. It goes through the cells in the same order as
// CopyCanvas, so where pictures overlap the later cell is on top in both.
QImage PaintCanvas()
{
    QImage canvas = BlankCanvas();
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            const tLcdCell& cell = g_cells[line][column];
            if (cell.enabled && cell.on && cell.loaded)
                painter.drawImage(QPoint(cell.x, cell.y), *cell.loaded);
        }
    // Painting must be finished before the image is handed out.
    painter.end();
    return canvas;
}

// Tells whether g_views[cell.picture] describes the cell's image. Call it for cells with a picture
// loaded only, since two null pointers would compare equal.
bool UsesSharedPicture(const tLcdCell& cell)
{
    return cell.picture >= 0 && cell.picture < CLcdPicture::kPictureCount &&
           cell.loaded == g_pictures[cell.picture];
}

// Marks the lit cells in g_lit; false when one of them needs blending.
bool CollectLitCells()
{
    bool allOpaque = true;
    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            const tLcdCell& cell = g_cells[line][column];
            const bool lit = cell.enabled && cell.on && cell.loaded;
            g_lit[line][column] = lit;
            if (!lit)
                continue;
            // The cached answer serves shared pictures; another image is examined pixel by pixel
            // in each frame. The loop goes on after a blended one, because Compose compares the
            // whole of g_lit.
            if (UsesSharedPicture(cell) ? g_views[cell.picture].blend : !IsOpaque(*cell.loaded))
                allOpaque = false;
        }
    return allOpaque;
}

// The canvas of the cells marked in g_lit, all of them opaque.
QImage CopyCanvas()
{
    QImage canvas = BlankCanvas();
    uchar* bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();

    // The dot lines, the bulk of the work: a 4 x 4 dot is four 16-byte rows.
    const QImage& dot = g_views[CLcdPicture::kDotPicture].pixels;
    // A dot picture of another size, or a null one, leaves this false and its cells go through
    // CopyPicture.
    const bool plainDots = dot.width() == 4 && dot.height() == 4;
    const uchar* dotRows[4] = {};
    if (plainDots)
        for (int row = 0; row < 4; ++row)
            dotRows[row] = dot.constScanLine(row);

    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            if (!g_lit[line][column])
                continue;
            const tLcdCell& cell = g_cells[line][column];
            if (!UsesSharedPicture(cell)) {
                CopyPicture(bits, stride, ViewOf(*cell.loaded).pixels, cell.x, cell.y);
                continue;
            }
            // The short way does no clipping, so the whole 4 x 4 dot must lie on the canvas; a dot
            // over the edge is left to CopyPicture.
            if (plainDots && cell.picture == CLcdPicture::kDotPicture && cell.x >= 0 &&
                cell.y >= 0 && cell.x + 4 <= CLcdPicture::kCanvasWidth &&
                cell.y + 4 <= CLcdPicture::kCanvasHeight) {
                uchar* dst = bits + cell.y * stride + cell.x * 4;
                for (int row = 0; row < 4; ++row, dst += stride)
                    std::memcpy(dst, dotRows[row], 16);
                continue;
            }
            CopyPicture(bits, stride, g_views[cell.picture].pixels, cell.x, cell.y);
        }
    return canvas;
}

} // namespace

// The indices are not checked. A change of `on` through the reference shows in the next Compose,
// which collects the lit cells anew.
tLcdCell& CLcdPicture::Cell(int line, int column)
{
    return g_cells[line][column];
}

const char* CLcdPicture::PicturePath(int index)
{
    if (index < 0 || index >= kPictureCount)
        return nullptr;
    return PicturePaths()[size_t(index)].constData();
}

void CLcdPicture::BuildDotTable()
{
    for (int line = 1; line < kLines; ++line)
        for (int column = 0; column < kColumns; ++column) {
            tLcdCell& cell = g_cells[line][column];
            cell.enabled = 1;
            cell.on = 0;
            cell.picture = kDotPicture;
            cell.x = kDotLeft + kDotPitch * column;
            cell.y = kDotTop + kDotPitch * line;
        }
    DropLastFrame();
}

void CLcdPicture::BuildIconRow()
{
    // All columns are disabled first and only those listed in kLcdIconPlaces enabled again, so
    // DecodePage ignores the bits of columns without an icon.
    for (int column = 0; column < kColumns; ++column) {
        tLcdCell& cell = g_cells[0][column];
        cell.enabled = 0;
        cell.on = 0;
        cell.picture = 0;
        cell.x = 0;
        cell.y = kLcdIconTop;
    }
    for (const tLcdIconPlace& icon : kLcdIconPlaces) {
        tLcdCell& cell = g_cells[0][icon.column];
        cell.enabled = 1;
        cell.picture = icon.picture;
        cell.x = icon.x;
    }
    DropLastFrame();
}

void CLcdPicture::LoadPicturesWhenDrawn()
{
    ReleasePictures();
    // Set after ReleasePictures, which clears it.
    g_loadWhenDrawn = true;
}

void CLcdPicture::LoadPictures()
{
    ReleasePictures();
    for (int index = 0; index < kPictureCount; ++index) {
        g_pictures[index] = new QImage;
        // When loading fails the image object exists but is null: the cell still counts as lit and
        // nothing is drawn for it.
        g_pictures[index]->load(QString::fromLatin1(PicturePaths()[size_t(index)]));
        g_views[index] = ViewOf(*g_pictures[index]);
    }
    for (auto& line : g_cells)
        for (tLcdCell& cell : line) {
            cell.loaded = nullptr;
            if (cell.enabled && cell.picture >= 0 && cell.picture < kPictureCount)
                cell.loaded = g_pictures[cell.picture];
        }
    DropLastFrame();
}

void CLcdPicture::InstallPicture(int index, const QImage& picture)
{
    if (index < 0 || index >= kPictureCount)
        return;
    // A pending load has to happen first; done later, it would release the installed picture and
    // put the one from the resources in its place.
    LoadPicturesIfAsked();
    if (!g_pictures[index])
        g_pictures[index] = new QImage;
    *g_pictures[index] = picture;
    g_views[index] = ViewOf(picture);
    for (auto& line : g_cells)
        for (tLcdCell& cell : line)
            if (cell.enabled && cell.picture == index)
                cell.loaded = g_pictures[index];
    DropLastFrame();
}

void CLcdPicture::ReleasePictures()
{
    g_loadWhenDrawn = false;
    // The cells let go of the images before these are deleted, so none is left with a dangling
    // pointer. An image that is not in g_pictures is only unlinked, not deleted.
    for (auto& line : g_cells)
        for (tLcdCell& cell : line)
            cell.loaded = nullptr;
    for (int index = 0; index < kPictureCount; ++index) {
        delete g_pictures[index];
        g_pictures[index] = nullptr;
        g_views[index] = tPictureView();
    }
    DropLastFrame();
}

void CLcdPicture::DecodePage(int page, const int32_t* cells)
{
    if (page < 0 || page >= kPages || !cells)
        return;
    for (int column = 0; column < kColumns; ++column) {
        const int32_t byte = cells[column];
        for (int bit = 0; bit < 8; ++bit) {
            tLcdCell& cell = g_cells[8 * page + bit][column];
            if (cell.enabled)
                cell.on = (byte >> bit) & 1;
        }
    }
}

void CLcdPicture::SwitchAllOff()
{
    for (auto& line : g_cells)
        for (tLcdCell& cell : line)
            cell.on = 0;
}

QSize CLcdPicture::ScaledSize(double ratio)
{
    // Adding 0.5 before the cut to int rounds to the nearest: 199.5 gives 200, 199.4 gives 199.
    // The range is tested in double because converting a value too large for int is undefined, and
    // the negated comparisons also catch NaN.
    const double width = ratio * kCanvasWidth + 0.5;
    const double height = ratio * kCanvasHeight + 0.5;
    if (!(ratio > 0.0) || !std::isfinite(ratio) || !(width < double(INT_MAX)) ||
        !(height < double(INT_MAX)))
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

// Gives the canvas unscaled and leaves the remembered frame alone; it overwrites g_lit, which
// Compose fills anew before using it.
QImage CLcdPicture::ComposeCanvas()
{
    LoadPicturesIfAsked();
    return CollectLitCells() ? CopyCanvas() : PaintCanvas();
}

QImage CLcdPicture::Compose(double ratio)
{
    LoadPicturesIfAsked();
    const bool allOpaque = CollectLitCells();
    // g_lit holds only 0 and 1, so comparing bytes compares the lit state. The returned QImage
    // shares its data until someone writes to it, so a caller drawing on its copy does not alter
    // the remembered frame.
    if (!g_lastFrame.isNull() && ratio == g_lastRatio && g_generation == g_lastGeneration &&
        std::memcmp(g_lit, g_lastLit, sizeof g_lit) == 0)
        return g_lastFrame;
    const QImage frame = ScaleCanvas(allOpaque ? CopyCanvas() : PaintCanvas(), ratio);
    std::memcpy(g_lastLit, g_lit, sizeof g_lit);
    g_lastRatio = ratio;
    g_lastGeneration = g_generation;
    g_lastFrame = frame;
    return frame;
}

// Takes the painter's way even when all pictures are opaque and neither reads nor sets the
// remembered frame, so its result does not depend on CopyCanvas or on earlier calls to Compose.
QImage CLcdPicture::ComposeReference(double ratio)
{
    LoadPicturesIfAsked();
    return ScaleCanvas(PaintCanvas(), ratio);
}
