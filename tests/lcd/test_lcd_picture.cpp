/*
 * Feeds display bytes page by page into the static cell table of CLcdPicture, then checks the
 * cells, the composed canvas and the scaled frames. Expected pixels come from generated pictures
 * with known content, and scaled frames are compared with ComposeReference, which serves as the
 * model for the faster Compose. The cells and pictures are shared static state, so the fixture
 * rebuilds them before a test and releases the pictures after it. Within a test the order is to
 * install pictures, decode pages and then compose.
 */
#include "CLcdPicture.h"
#include "LcdLayout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {

// The ratio of the smallest window height to the largest; it turns the 770 x 312 canvas into 253 x
// 103.
constexpr double kStartRatio = 671.0 / 2039.0;

// Dark drawings with grey shades on white, different for every picture.
QImage IconPicture(int index, QImage::Format format = QImage::Format_RGB32)
{
    const tLcdPictureFile& size = kLcdPictureFiles[index];
    QImage picture(size.width, size.height, QImage::Format_RGB32);
    // Solid black lets the tests recognise a lit dot as a plain black square.
    if (index == CLcdPicture::kDotPicture) {
        picture.fill(Qt::black);
        return picture.convertToFormat(format);
    }
    // The seed depends only on the index, so a later call with the same index yields the very
    // picture that was installed and can serve as the expected image.
    std::mt19937 random(1000 + index);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const int v = int(random() % 4);
            const int grey = v == 0 ? 0 : v == 1 ? 96 : v == 2 ? 180 : 255;
            // Drawn in RGB32 and converted at the end, because setPixel on an indexed image takes
            // a palette index and not a colour.
            picture.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return picture.convertToFormat(format);
}

// Replaces the whole set, the dot picture included, so a test can switch all cells to another
// pixel format with one call.
void InstallIcons(QImage::Format format = QImage::Format_RGB32)
{
    for (int index = 0; index < CLcdPicture::kPictureCount; ++index)
        CLcdPicture::InstallPicture(index, IconPicture(index, format));
}

// One entry per column. The low eight bits are eight lines one below the other, with bit 0 at the
// top.
std::array<int32_t, CLcdPicture::kColumns> Page(uint8_t fill = 0)
{
    std::array<int32_t, CLcdPicture::kColumns> page;
    page.fill(fill);
    return page;
}

void ShowAll(uint8_t fill)
{
    const auto page = Page(fill);
    for (int p = 0; p < CLcdPicture::kPages; ++p)
        CLcdPicture::DecodePage(p, page.data());
}

// The same seed gives the same display again, so a failure can be repeated from the seed alone.
void ShowRandom(unsigned seed)
{
    std::mt19937 random(seed);
    for (int p = 0; p < CLcdPicture::kPages; ++p) {
        auto page = Page();
        for (int32_t& cell : page)
            cell = int32_t(random() & 0xFF);
        CLcdPicture::DecodePage(p, page.data());
    }
}

// The alpha byte is masked out, since only the colour matters. QRect's bottom and right are the
// last pixels inside the area, hence the <= in both loops.
bool IsWhite(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    return true;
}

bool IsBlack(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

// The number of pixels that differ, 0 when the pictures are identical.
int DifferingPixels(const QImage& a, const QImage& b)
{
    // A mismatch in size or format gives -1, which a comparison with 0 rejects. Two null images
    // are equal in both and give 0, so a caller must make sure separately that there is a picture
    // at all.
    if (a.size() != b.size() || a.format() != b.format())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// CLcdPicture keeps its state in static members, which outlive a test. Setting up builds both
// parts of the cell table, fills in the generated pictures and starts from a blank display.
class LcdPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLcdPicture::BuildDotTable();
        CLcdPicture::BuildIconRow();
        InstallIcons();
        CLcdPicture::SwitchAllOff();
    }
    void TearDown() override { CLcdPicture::ReleasePictures(); }
};

TEST_F(LcdPicture, DotLinesFormAGaplessGridBelowTheIcons)
{
    for (int line = 1; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            const tLcdCell& cell = CLcdPicture::Cell(line, column);
            ASSERT_EQ(cell.enabled, 1);
            ASSERT_EQ(cell.on, 0);
            ASSERT_EQ(cell.picture, 3);
            ASSERT_EQ(cell.x, 1 + 4 * column);
            ASSERT_EQ(cell.y, 41 + 4 * line);
        }
    EXPECT_EQ(CLcdPicture::Cell(1, 0).x, 1);
    EXPECT_EQ(CLcdPicture::Cell(1, 0).y, 45);
    EXPECT_EQ(CLcdPicture::Cell(63, 191).x + 3, 768);
    EXPECT_EQ(CLcdPicture::Cell(63, 191).y + 3, 296);
}

TEST_F(LcdPicture, IconLineEnablesExactlyTheEighteenIcons)
{
    // Column, picture and x position of each icon. Picture 16 appears twice, at columns 127 and
    // 143, so a picture may belong to more than one cell.
    struct
    {
        int column, picture, x;
    } const icons[] = {{7, 4, 4},      {15, 5, 40},    {23, 6, 75},   {31, 7, 110},   {47, 15, 160},
                       {55, 10, 215},  {63, 11, 255},  {71, 12, 295}, {79, 13, 330},  {87, 14, 380},
                       {95, 9, 430},   {103, 0, 470},  {111, 1, 510}, {127, 16, 550}, {135, 2, 590},
                       {143, 16, 630}, {151, 17, 670}, {175, 18, 710}};
    int enabled = 0;
    for (int column = 0; column < CLcdPicture::kColumns; ++column) {
        const tLcdCell& cell = CLcdPicture::Cell(0, column);
        EXPECT_EQ(cell.y, 3) << column;
        // Counting the enabled cells here and looking up the listed ones below proves the set from
        // both sides: none missing and none extra.
        enabled += cell.enabled;
        if (!cell.enabled) {
            EXPECT_EQ(cell.x, 0) << column;
            EXPECT_EQ(cell.loaded, nullptr) << column;
        }
    }
    EXPECT_EQ(enabled, 18);
    for (const auto& icon : icons) {
        const tLcdCell& cell = CLcdPicture::Cell(0, icon.column);
        EXPECT_EQ(cell.enabled, 1) << icon.column;
        EXPECT_EQ(cell.picture, icon.picture) << icon.column;
        EXPECT_EQ(cell.x, icon.x) << icon.column;
        ASSERT_NE(cell.loaded, nullptr) << icon.column;
        const QSize size(kLcdPictureFiles[icon.picture].width,
                         kLcdPictureFiles[icon.picture].height);
        // The picture must have its listed size, because the limits checked next are worked out
        // from that size.
        EXPECT_EQ(cell.loaded->size(), size) << icon.column;
        // No icon reaches the dots or leaves the canvas.
        EXPECT_LE(cell.y + size.height(), 45) << icon.column;
        EXPECT_LE(cell.x + size.width(), CLcdPicture::kCanvasWidth) << icon.column;
    }
}

// Every picture the composition loads is a resource of its size (with the
// artwork linked in); there is no picture outside the table.
TEST_F(LcdPicture, EveryPicturePathIsAResourceOfItsSize)
{
    for (int index = 0; index < CLcdPicture::kPictureCount; ++index) {
        const char* path = CLcdPicture::PicturePath(index);
        ASSERT_NE(path, nullptr) << index;
        EXPECT_TRUE(QByteArray(path).startsWith(kLcdPictureFolder)) << path;
        // Without the artwork only the path text can be checked; the rest of the loop needs the
        // files.
        if (!QFile::exists(QString::fromLatin1(kLcdPictureFolder)))
            continue;
        const QImage picture(QString::fromLatin1(path));
        EXPECT_EQ(picture.size(),
                  QSize(kLcdPictureFiles[index].width, kLcdPictureFiles[index].height))
            << path;
    }
    // The valid indices are 0 to 18, so these are the nearest ones outside on either side.
    EXPECT_EQ(CLcdPicture::PicturePath(-1), nullptr);
    EXPECT_EQ(CLcdPicture::PicturePath(19), nullptr);
}

TEST_F(LcdPicture, ShiftIconAtColumnSevenAndNothingAtColumnEight)
{
    auto page = Page();
    // Bit 0 of page 0 is the icon line, and column 8 has no icon there.
    page[8] = 0x01;
    CLcdPicture::DecodePage(0, page.data());
    EXPECT_EQ(CLcdPicture::Cell(0, 8).on, 0) << "a disabled cell is never switched";
    const QImage blank = CLcdPicture::ComposeCanvas();
    EXPECT_TRUE(IsWhite(blank, blank.rect()));

    // page[8] is still set, so the frame must show the icon alone although both bits are on.
    page[7] = 0x01;
    CLcdPicture::DecodePage(0, page.data());
    EXPECT_EQ(CLcdPicture::Cell(0, 7).on, 1);
    const QImage shift = CLcdPicture::ComposeCanvas();
    const QImage icon = IconPicture(4);
    const QRect where(4, 3, icon.width(), icon.height());
    EXPECT_EQ(shift.copy(where), icon);
    // The copy detaches when it is painted on, so shift keeps its pixels. The temporary painter
    // ends with its statement, before the image is read again.
    QImage outside = shift;
    QPainter(&outside).fillRect(where, Qt::white);
    EXPECT_TRUE(IsWhite(outside, outside.rect()));
}

// Addresses the two extreme dots by page, column and bit, and checks that nothing else on the
// canvas is dark.
TEST_F(LcdPicture, CornerDotsLightTheirFourByFourSquares)
{
    struct
    {
        int page, column;
        int32_t value;
        QPoint dot;
    } const cases[] = {
        {7, 191, 0x80, {765, 293}}, // bottom-right dot, line 63
        {0, 0, 0x02, {1, 45}},      // top-left dot, line 1
    };
    for (const auto& c : cases) {
        // Removes the dot of the previous case, which would otherwise spoil the check that the
        // rest is white.
        CLcdPicture::SwitchAllOff();
        auto page = Page();
        page[c.column] = c.value;
        CLcdPicture::DecodePage(c.page, page.data());
        const QImage canvas = CLcdPicture::ComposeCanvas();
        const QRect dot(c.dot, QSize(4, 4));
        EXPECT_TRUE(IsBlack(canvas, dot)) << c.dot.x();
        QImage rest = canvas;
        QPainter(&rest).fillRect(dot, Qt::white);
        EXPECT_TRUE(IsWhite(rest, rest.rect())) << c.dot.x();
    }
}

TEST_F(LcdPicture, DecodingReadsEveryBitOfEveryPage)
{
    std::mt19937 random(7);
    std::array<std::array<int32_t, CLcdPicture::kColumns>, CLcdPicture::kPages> ram;
    for (auto& page : ram)
        for (int32_t& cell : page)
            cell = int32_t(random() & 0xFF);
    // All pages are decoded before any cell is checked, so a page that wrote into its neighbour's
    // lines would show up.
    for (int p = 0; p < CLcdPicture::kPages; ++p)
        CLcdPicture::DecodePage(p, ram[p].data());
    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            const tLcdCell& cell = CLcdPicture::Cell(line, column);
            const int expected = cell.enabled ? (ram[line / 8][column] >> (line % 8)) & 1 : 0;
            ASSERT_EQ(cell.on, expected) << line << "," << column;
        }
    // Pages outside 0..7 and a missing buffer change nothing.
    const auto full = Page(0xFF);
    // The buffer has all bits set, so a write through a wrong page number could light dots.
    CLcdPicture::DecodePage(-1, full.data());
    CLcdPicture::DecodePage(8, full.data());
    CLcdPicture::DecodePage(0, nullptr);
    EXPECT_EQ(CLcdPicture::Cell(1, 0).on, (ram[0][0] >> 1) & 1);
}

TEST_F(LcdPicture, OutputSizeFollowsTheRatio)
{
    // The canvas is 770 x 312 and each side is rounded to the nearest pixel: at 0.3 the height is
    // 93.6 and becomes 94, at the start ratio the width is 253.4 and becomes 253.
    struct
    {
        double ratio;
        QSize size;
    } const cases[] = {
        {1.0, {770, 312}}, {0.5, {385, 156}}, {0.3, {231, 94}}, {kStartRatio, {253, 103}}};
    ShowAll(0xFF);
    for (const auto& c : cases) {
        EXPECT_EQ(CLcdPicture::ScaledSize(c.ratio), c.size) << c.ratio;
        EXPECT_EQ(CLcdPicture::Compose(c.ratio).size(), c.size) << c.ratio;
        EXPECT_EQ(CLcdPicture::ComposeReference(c.ratio).size(), c.size) << c.ratio;
    }
}

TEST_F(LcdPicture, RatiosWithoutAPictureGiveAnEmptyImage)
{
    // NaN fails every ordered comparison, so a plain test for ratio <= 0 lets it through. 1e300 is
    // finite, but the size it gives does not fit in an int.
    for (double ratio : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        EXPECT_TRUE(CLcdPicture::ScaledSize(ratio).isEmpty()) << ratio;
        EXPECT_TRUE(CLcdPicture::Compose(ratio).isNull()) << ratio;
        EXPECT_TRUE(CLcdPicture::ComposeReference(ratio).isNull()) << ratio;
    }
}

// The fast composition against the painter, over the ratios the window can
// show and display patterns from empty to full.
TEST_F(LcdPicture, ComposeMatchesThePainterPixelForPixel)
{
    // The last ratio gives 769.6 x 311.8, which rounds to the same 770 x 312 as ratio 1, so it
    // covers a full-size frame reached through a ratio other than 1.
    const double ratios[] = {1.0, kStartRatio, 0.5, 0.3, 1000.0 / 2039.0, 2038.0 / 2039.0};
    for (unsigned seed = 0; seed < 4; ++seed) {
        if (seed == 0)
            ShowAll(0xFF);
        else if (seed == 1)
            ShowAll(0x55);
        else
            ShowRandom(seed);
        for (double ratio : ratios) {
            const QImage fast = CLcdPicture::Compose(ratio);
            const QImage reference = CLcdPicture::ComposeReference(ratio);
            // Needed because DifferingPixels finds two null images equal, and the comparison would
            // then pass without a picture.
            ASSERT_FALSE(reference.isNull());
            EXPECT_EQ(DifferingPixels(fast, reference), 0)
                << "pattern " << seed << " ratio " << ratio;
        }
    }
}

// Every window height from the smallest to the largest gives its own LCD
// size; the frame is the painter's at a spread of them.
TEST_F(LcdPicture, ComposeMatchesThePainterAcrossTheWindowHeights)
{
    ShowRandom(7);
    int compared = 0;
    // Steps of 9 land on both ends, since 2039 - 671 = 1368 = 152 * 9. That makes 153 heights, and
    // the count at the end catches a loop that was changed to skip some.
    for (int height = 671; height <= 2039; height += 9) {
        const double ratio = height / 2039.0;
        const QImage reference = CLcdPicture::ComposeReference(ratio);
        ASSERT_EQ(reference.size(), CLcdPicture::ScaledSize(ratio)) << height;
        ASSERT_EQ(DifferingPixels(CLcdPicture::Compose(ratio), reference), 0)
            << "window height " << height;
        ++compared;
    }
    EXPECT_EQ(compared, 153);
}

// Pictures in other formats, and with transparency, come out as the painter
// draws them.
TEST_F(LcdPicture, ComposeMatchesThePainterForAnyPictureFormat)
{
    const QImage::Format formats[] = {QImage::Format_RGB888, QImage::Format_Indexed8,
                                      QImage::Format_ARGB32, QImage::Format_RGB16,
                                      QImage::Format_Grayscale8};
    ShowRandom(11);
    for (QImage::Format format : formats) {
        // Both composers read the same installed pictures, so colours lost in the conversion
        // affect them alike and the frames must still agree.
        InstallIcons(format);
        for (double ratio : {1.0, kStartRatio})
            EXPECT_EQ(
                DifferingPixels(CLcdPicture::Compose(ratio), CLcdPicture::ComposeReference(ratio)),
                0)
                << "format " << format << " ratio " << ratio;
    }
    // A half-transparent SHIFT icon is blended over the white canvas.
    QImage ghost(18, 27, QImage::Format_ARGB32);
    ghost.fill(qRgba(0, 0, 0, 128));
    CLcdPicture::InstallPicture(4, ghost);
    auto page = Page();
    page[7] = 0x01;
    CLcdPicture::DecodePage(0, page.data());
    for (double ratio : {1.0, kStartRatio})
        EXPECT_EQ(
            DifferingPixels(CLcdPicture::Compose(ratio), CLcdPicture::ComposeReference(ratio)), 0)
            << "blended ratio " << ratio;
    // The pixel lies inside the icon, which starts at 4, 3. Black at alpha 128 over white leaves
    // about 127; the wide limits allow for rounding in the blend.
    const QRgb blended = CLcdPicture::ComposeCanvas().pixel(10, 10);
    EXPECT_GT(qRed(blended), 100);
    EXPECT_LT(qRed(blended), 160);
}

// A remembered frame is reused only while nothing that shows has changed.
TEST_F(LcdPicture, EveryChangeShowsInTheNextFrame)
{
    ShowRandom(21);
    const QImage first = CLcdPicture::Compose(kStartRatio);
    // Nothing changed between the two calls, so the frame must be the same whether it was
    // remembered or composed again.
    EXPECT_EQ(DifferingPixels(CLcdPicture::Compose(kStartRatio), first), 0);

    // One dot more.
    tLcdCell& dot = CLcdPicture::Cell(30, 100);
    // Writes to the cell directly and not through DecodePage, so a remembered frame has to be
    // checked against the cells themselves.
    dot.on = !dot.on;
    EXPECT_EQ(DifferingPixels(CLcdPicture::Compose(kStartRatio),
                              CLcdPicture::ComposeReference(kStartRatio)),
              0);
    // Shows that the toggled dot is visible at this ratio; without it the comparison above could
    // pass on a change that never reaches the frame.
    EXPECT_NE(DifferingPixels(CLcdPicture::Compose(kStartRatio), first), 0);

    // Another ratio.
    EXPECT_EQ(CLcdPicture::Compose(0.5).size(), QSize(385, 156));

    // Another picture for the same cells.
    QImage grey(4, 4, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    CLcdPicture::InstallPicture(3, grey);
    EXPECT_EQ(DifferingPixels(CLcdPicture::Compose(1.0), CLcdPicture::ComposeReference(1.0)), 0);
    // The top-left pixel of the toggled dot. The random pattern decides whether it is lit now, so
    // the expected colour is grey or white according to its state.
    EXPECT_EQ(CLcdPicture::Compose(1.0).pixel(1 + 4 * 100, 41 + 4 * 30) & 0xFFFFFF,
              dot.on ? 0x808080u : 0xFFFFFFu);
}

TEST_F(LcdPicture, ReleasedPicturesDrawNothing)
{
    // Lights the cells first, so a white frame can only come from the missing pictures and not
    // from an empty display.
    ShowAll(0xFF);
    CLcdPicture::ReleasePictures();
    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column)
            ASSERT_EQ(CLcdPicture::Cell(line, column).loaded, nullptr);
    const QImage frame = CLcdPicture::Compose(1.0);
    EXPECT_TRUE(IsWhite(frame, frame.rect()));
    // Releasing twice is harmless.
    CLcdPicture::ReleasePictures();
}

// Loading from the resources: pictures that are not there stay empty and
// draw nothing; where the artwork is linked in, it has the listed sizes.
TEST_F(LcdPicture, LoadedPicturesHaveTheListedSizesOrStayEmpty)
{
    // Replaces the pictures that the fixture generated.
    CLcdPicture::LoadPictures();
    for (int line = 0; line < CLcdPicture::kLines; ++line)
        for (int column = 0; column < CLcdPicture::kColumns; ++column) {
            const tLcdCell& cell = CLcdPicture::Cell(line, column);
            if (!cell.enabled) {
                ASSERT_EQ(cell.loaded, nullptr);
                continue;
            }
            // An enabled cell points to an image even when its file is missing; the image is then
            // null. Only a disabled cell has no pointer, so the two cases must be told apart.
            ASSERT_NE(cell.loaded, nullptr);
            const QString path = QString::fromLatin1(CLcdPicture::PicturePath(cell.picture));
            ASSERT_EQ(cell.loaded->isNull(), !QFile::exists(path)) << cell.picture;
            if (cell.loaded->isNull())
                continue;
            const tLcdPictureFile& size = kLcdPictureFiles[cell.picture];
            ASSERT_EQ(cell.loaded->size(), QSize(size.width, size.height)) << cell.picture;
        }
    // With or without artwork both composers must treat the loaded pictures alike, empty ones
    // included.
    ShowAll(0xFF);
    for (double ratio : {1.0, kStartRatio})
        EXPECT_EQ(
            DifferingPixels(CLcdPicture::Compose(ratio), CLcdPicture::ComposeReference(ratio)), 0);
}

} // namespace
