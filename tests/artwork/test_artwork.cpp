// The committed pictures: every LCD picture and the faceplate are in the
// resources at their exact sizes and formats, the LCD pictures are dark on
// white, every key rectangle of the front panel has its cap drawn inside it,
// the display window is exactly where the LCD label goes, and the window icon
// holds its three sizes.

#include "AppIcon.h"
#include "FaceplateKeys.h"
#include "IcoFile.h"
#include "LcdLayout.h"
#include "OutputTargets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The LCD picture table, as the LCD composition loads it (LcdLayout.h).
QString IconPath(const char* name)
{
    return QString::fromLatin1(kLcdPictureFolder) + QString::fromLatin1(name);
}

const QString kFaceplatePath = QStringLiteral(":/Images/Images/Emu.png");

// The kind selects the limits of the picture tests: a Key must differ from the body in 60% of its
// inner area, a Blank in 25% and a Pad in 40%, and a Pad is left out of the edge test.
enum class Cap { Key, Blank, Pad };

// Positions and sizes are in faceplate pixels. The table below must keep the order of
// kv9art::kFaceplateKeys, because the two are compared index by index.
struct KeyRect
{
    keys::Code code;
    int left, top, width, height;
    Cap cap;
};

// The front panel's button rectangles; the buttons show exactly these parts
// of the faceplate.
const KeyRect kKeyRects[kv9art::kKeyCount] = {
    {keys::kDigit0, 82, 1882, 123, 97, Cap::Key},   {keys::kDigit1, 77, 1738, 128, 97, Cap::Key},
    {keys::kDigit2, 242, 1739, 126, 100, Cap::Key}, {keys::kDigit3, 403, 1737, 125, 98, Cap::Key},
    {keys::kDigit4, 80, 1594, 127, 100, Cap::Key},  {keys::kDigit5, 241, 1591, 125, 102, Cap::Key},
    {keys::kDigit6, 401, 1595, 127, 97, Cap::Key},  {keys::kDigit7, 82, 1451, 124, 98, Cap::Key},
    {keys::kDigit8, 240, 1452, 126, 98, Cap::Key},  {keys::kDigit9, 401, 1450, 125, 100, Cap::Key},
    {keys::kAC, 723, 1449, 126, 100, Cap::Key},     {keys::kAdd, 563, 1738, 125, 96, Cap::Key},
    {keys::kAlpha, 213, 915, 106, 62, Cap::Blank},  {keys::kAns, 562, 1881, 126, 98, Cap::Key},
    {keys::kSum, 609, 1021, 109, 68, Cap::Key},     {keys::kCos, 609, 1240, 110, 67, Cap::Key},
    {keys::kDel, 562, 1450, 124, 99, Cap::Key},     {keys::kDiv, 723, 1594, 127, 99, Cap::Key},
    {keys::kDMS, 212, 1238, 110, 69, Cap::Key},     {keys::kDot, 241, 1881, 125, 97, Cap::Key},
    {keys::kDown, 392, 999, 146, 37, Cap::Pad},     {keys::kEng, 210, 1347, 112, 68, Cap::Key},
    {keys::kEqu, 725, 1880, 124, 98, Cap::Key},     {keys::kFrac, 78, 1132, 112, 66, Cap::Key},
    {keys::kCalc, 211, 1021, 111, 67, Cap::Key},    {keys::kLeft, 345, 932, 106, 32, Cap::Pad},
    {keys::kLn, 742, 1129, 110, 68, Cap::Key},      {keys::kVarX, 741, 1021, 111, 66, Cap::Key},
    {keys::kLogXY, 609, 1130, 111, 67, Cap::Key},   {keys::kLPar, 343, 1348, 111, 64, Cap::Key},
    {keys::kMenu, 609, 915, 107, 64, Cap::Blank},   {keys::kMPlus, 741, 1348, 110, 66, Cap::Key},
    {keys::kMul, 563, 1594, 125, 97, Cap::Key},     {keys::kNeg, 78, 1234, 110, 70, Cap::Key},
    {keys::kOn, 742, 916, 108, 61, Cap::Blank},     {keys::kOptn, 78, 1022, 111, 66, Cap::Key},
    {keys::kPowX2, 344, 1130, 110, 66, Cap::Key},   {keys::kPowXY, 476, 1130, 111, 66, Cap::Key},
    {keys::kRCL, 79, 1347, 111, 67, Cap::Key},      {keys::kRight, 477, 932, 107, 29, Cap::Pad},
    {keys::kRPar, 476, 1346, 111, 66, Cap::Key},    {keys::kSD, 609, 1347, 111, 67, Cap::Key},
    {keys::kShift, 79, 916, 107, 62, Cap::Blank},   {keys::kSin, 477, 1239, 109, 65, Cap::Key},
    {keys::kSqrt, 210, 1130, 112, 68, Cap::Key},    {keys::kSub, 724, 1735, 123, 99, Cap::Key},
    {keys::kTan, 742, 1238, 107, 68, Cap::Key},     {keys::kUp, 392, 854, 154, 38, Cap::Pad},
    {keys::kInv, 344, 1238, 110, 67, Cap::Key},     {keys::kX10, 402, 1880, 125, 97, Cap::Key},
};

// Left, top, width and height. The last pixels inside are x 849 (80 + 770 - 1) and y 686 (375 +
// 312 - 1), which is what QRect's right() and bottom() return.
const QRect kLcdWindow(80, 375, 770, 312);

QRect RectOf(const KeyRect& key)
{
    return QRect(key.left, key.top, key.width, key.height);
}

// Returns the largest difference of the three channels, from 0 to 255, and ignores alpha. For
// example (10, 20, 30) and (12, 15, 30) differ by 2, 5 and 0, so the distance is 5.
int ColourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Reads through a raw pointer without a bounds check, so the caller must know that four bytes from
// the offset on are there. The bitmap test asserts 54 bytes first, and its furthest header read
// ends at byte 33.
quint32 Le32(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 Le16(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

// The faceplate is decoded once for the whole suite and shared by its tests, which only read it. A
// test that changed the picture would affect those that run after it.
class Faceplate : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A resource that is absent or cannot be decoded gives a null image here and no failure;
        // IsAPngOfTheFaceplateSize is the test that reports it. RGB32 gives every pixel the same
        // layout, whatever the PNG stores.
        image = new QImage(QImage(kFaceplatePath).convertToFormat(QImage::Format_RGB32));
    }
    static void TearDownTestSuite()
    {
        delete image;
        image = nullptr;
    }

    // Nothing is printed in the margin left of the keyboard, so the body's
    // colour in a row is the colour there.
    static QRgb BodyColour(int y) { return image->pixel(30, y); }

    static QImage* image;
};

QImage* Faceplate::image = nullptr;

} // namespace

// Sorting both lists makes the table's order irrelevant. A file without an entry, an entry without
// a file and a name entered twice all fail the comparison.
TEST(LcdPictures, TheIconFolderHoldsExactlyTheNineteenPictures)
{
    QStringList expected;
    for (const tLcdPictureFile& picture : kLcdPictureFiles)
        expected << QString::fromLatin1(picture.file);
    QStringList present = QDir(QStringLiteral(":/Images/Images/icon")).entryList(QDir::Files);
    expected.sort();
    present.sort();
    EXPECT_EQ(present, expected);
}

// The header fields are read by hand because QImage also decodes other depths and compressed
// bitmaps, and would hide such a difference.
TEST(LcdPictures, EveryPictureIsAnUncompressed24BitBitmapOfItsSize)
{
    for (const tLcdPictureFile& entry : kLcdPictureFiles) {
        SCOPED_TRACE(entry.file);
        QFile file(IconPath(entry.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // 54 bytes are the 14-byte file header and the 40-byte info header, so the header reads
        // below stay within the data.
        ASSERT_GE(data.size(), 54);
        EXPECT_EQ(data.left(2), QByteArray("BM"));
        EXPECT_EQ(Le32(data, 14), 40u) << "bitmap info header";
        EXPECT_EQ(qint32(Le32(data, 18)), entry.width);
        // A bitmap stores a negative height when its rows run from the top down, so the sign is
        // dropped and either direction passes.
        EXPECT_EQ(std::abs(qint32(Le32(data, 22))), entry.height);
        EXPECT_EQ(Le16(data, 28), 24) << "bits per pixel";
        EXPECT_EQ(Le32(data, 30), 0u) << "compression";
        // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 +
        // 3) / 4 * 4 gives 16; a width of 4 needs 12 and stays at 12.
        const int rowBytes = (entry.width * 3 + 3) / 4 * 4;
        // The field at offset 10 says where the pixels start, so the file must reach at least to
        // the end of the last row. Extra bytes after it are allowed.
        EXPECT_GE(data.size(), int(Le32(data, 10)) + rowBytes * entry.height);

        const QImage image = QImage::fromData(data);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(entry.width, entry.height));
        EXPECT_FALSE(image.hasAlphaChannel());
    }
}

TEST(LcdPictures, TheDotIsASolidBlackSquare)
{
    const QImage dot(IconPath("Pixel.bmp"));
    ASSERT_EQ(dot.size(), QSize(4, 4));
    // The mask removes the alpha byte, which is 255 for an opaque pixel, so that black compares
    // equal to 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dot.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
}

TEST(LcdPictures, TheIconsAreDarkGreyDrawingsOnWhite)
{
    for (const tLcdPictureFile& entry : kLcdPictureFiles) {
        // The dot is black all over and could never meet the demand for white ground; it has its
        // own test above.
        if (QByteArray(entry.file) == "Pixel.bmp")
            continue;
        SCOPED_TRACE(entry.file);
        const QImage image = QImage(IconPath(entry.file)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        int white = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Equal channels are what allows the red one to stand for the brightness in all
                // the checks below. The assertion ends the whole test at the first coloured pixel,
                // so later pictures are then not looked at.
                ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
                    << "colour at " << x << "," << y;
                // Each comparison adds 0 or 1. Greys from 64 to 254 enter neither count, which
                // leaves room for smoothed edges.
                white += qRed(p) == 255;
                dark += qRed(p) < 64;
            }
        }
        const int area = image.width() * image.height();
        // Both limits use integer division: a picture of 16 by 16 has an area of 256 and would
        // need 12 dark and 85 white pixels.
        EXPECT_GE(dark, area / 20) << "too little drawn";
        EXPECT_GE(white, area / 3) << "too little white ground";
        // The ground shows at the corners and along the bottom row, so that
        // neighbouring icons and the dot matrix below stay apart.
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(qRed(image.pixel(x, image.height() - 1)), 255) << "bottom row at " << x;
        // Only the two upper corners are left to check, as the loop over the bottom row has
        // covered the lower ones.
        EXPECT_EQ(qRed(image.pixel(0, 0)), 255);
        EXPECT_EQ(qRed(image.pixel(image.width() - 1, 0)), 255);
    }
}

TEST_F(Faceplate, IsAPngOfTheFaceplateSize)
{
    QFile file(kFaceplatePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The eight bytes are the PNG signature. Qt can recognise a picture by its content, so another
    // format under this name might still load and pass the size check alone.
    EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(kv9art::kFaceplateWidth, kv9art::kFaceplateHeight));
}

// Entries are paired by index, so a key added to one table has to go to the same place in the
// other. The style is compared only as blank or not blank: a Pad and a Key count alike here.
TEST_F(Faceplate, TheGeneratorDrawsTheCapsAtTheButtonRectangles)
{
    for (int i = 0; i < kv9art::kKeyCount; ++i) {
        const kv9art::FaceplateKey& drawn = kv9art::kFaceplateKeys[i];
        const KeyRect& button = kKeyRects[i];
        SCOPED_TRACE(button.code);
        EXPECT_EQ(drawn.code, button.code);
        EXPECT_EQ(QRect(drawn.left, drawn.top, drawn.width, drawn.height), RectOf(button));
        EXPECT_EQ(drawn.style == kv9art::CapStyle::Blank, button.cap == Cap::Blank);
    }
    EXPECT_EQ(QRect(kv9art::kLcdLeft, kv9art::kLcdTop, kv9art::kLcdWidth, kv9art::kLcdHeight),
              kLcdWindow);
}

// Rectangles may adjoin, since QRect::intersects needs at least one shared pixel. Entries are told
// apart by their code, which therefore has to be unique in the table.
TEST_F(Faceplate, KeyRectanglesLieInsideThePictureApartFromEachOtherAndTheDisplay)
{
    const QRect picture(0, 0, kv9art::kFaceplateWidth, kv9art::kFaceplateHeight);
    for (const KeyRect& key : kKeyRects) {
        SCOPED_TRACE(key.code);
        EXPECT_TRUE(picture.contains(RectOf(key)));
        EXPECT_FALSE(RectOf(key).intersects(kLcdWindow));
        for (const KeyRect& other : kKeyRects) {
            if (other.code != key.code) {
                EXPECT_FALSE(RectOf(key).intersects(RectOf(other))) << "and " << other.code;
            }
        }
    }
}

TEST_F(Faceplate, EveryKeyRectangleHasACapDrawnInIt)
{
    for (const KeyRect& key : kKeyRects) {
        SCOPED_TRACE(key.code);
        // Six pixels are taken off each side, so the share is measured on the cap and not on the
        // gap around it. Digit 0, 123 by 97, leaves 111 by 85, or 9435 pixels, of which at least
        // 5661 must differ from the body.
        const QRect inner = RectOf(key).adjusted(6, 6, -6, -6);
        int differing = 0;
        // The bounds are inclusive because QRect's bottom() and right() are the last pixels
        // inside. Each pixel is compared with the body in its own row, so shading from top to
        // bottom does not count as drawing.
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                differing += ColourDistance(image->pixel(x, y), BodyColour(y)) > 16;
        const double share = double(differing) / (inner.width() * inner.height());
        const double least = key.cap == Cap::Key ? 0.6 : key.cap == Cap::Blank ? 0.25 : 0.4;
        EXPECT_GE(share, least);
    }
}

// A held key shows its picture moved by one pixel, so a cap that touched its
// rectangle's edge would be cut; legends printed above a cap must not run
// into another key's rectangle either.
TEST_F(Faceplate, CapsStayClearOfTheirRectanglesEdges)
{
    for (const KeyRect& key : kKeyRects) {
        if (key.cap == Cap::Pad)
            continue; // the pad's rim runs across its four rectangles
        SCOPED_TRACE(key.code);
        const QRect rect = RectOf(key);
        // The pixels tested are those of the rectangle outside this one, a frame two pixels wide;
        // for digit 0 that is 123 * 97 - 119 * 93 = 864 pixels. The allowed distance is 3, against
        // 16 in the test above, so even a faint trace of a cap or legend counts as touching.
        const QRect clear = rect.adjusted(2, 2, -2, -2);
        int touched = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (!clear.contains(x, y) && ColourDistance(image->pixel(x, y), BodyColour(y)) > 3)
                    ++touched;
            }
        }
        EXPECT_EQ(touched, 0);
    }
}

TEST_F(Faceplate, TheDisplayGlassFillsExactlyTheLcdWindow)
{
    const QRect glass = kLcdWindow;
    // Green must be bright, at least as strong as red and blue, and 5 or more above blue. So (150,
    // 160, 140) is glass, while the neutral grey (160, 160, 160) is not, because its green does
    // not exceed its blue.
    auto isGlass = [](QRgb p) {
        return qGreen(p) > 120 && qGreen(p) >= qRed(p) && qGreen(p) >= qBlue(p) &&
               qGreen(p) - qBlue(p) >= 5;
    };
    // No pixel is both glass and dark: glass has a green of at least 121, which alone brings qGray
    // to 60.
    auto isDark = [](QRgb p) { return qGray(p) < 60; };
    // Along every edge, the first pixel inside is glass and the first one
    // outside is the dark bezel.
    for (int x = glass.left(); x <= glass.right(); ++x) {
        // With the bounds inclusive, rows 375 and 686 must be glass, and rows 374 and 687 dark. A
        // display drawn one pixel off in either direction fails on one side or the other.
        EXPECT_TRUE(isGlass(image->pixel(x, glass.top()))) << "top, x " << x;
        EXPECT_TRUE(isGlass(image->pixel(x, glass.bottom()))) << "bottom, x " << x;
        EXPECT_TRUE(isDark(image->pixel(x, glass.top() - 1))) << "above, x " << x;
        EXPECT_TRUE(isDark(image->pixel(x, glass.bottom() + 1))) << "below, x " << x;
    }
    for (int y = glass.top(); y <= glass.bottom(); ++y) {
        EXPECT_TRUE(isGlass(image->pixel(glass.left(), y))) << "left, y " << y;
        EXPECT_TRUE(isGlass(image->pixel(glass.right(), y))) << "right, y " << y;
        EXPECT_TRUE(isDark(image->pixel(glass.left() - 1, y))) << "left of it, y " << y;
        EXPECT_TRUE(isDark(image->pixel(glass.right() + 1, y))) << "right of it, y " << y;
    }
    // The sample display shows some lit segments, but mostly clear glass.
    int clearGlass = 0, segments = 0;
    for (int y = glass.top(); y <= glass.bottom(); ++y) {
        for (int x = glass.left(); x <= glass.right(); ++x) {
            clearGlass += isGlass(image->pixel(x, y));
            segments += isDark(image->pixel(x, y));
        }
    }
    // The window has 770 * 312 = 240240 pixels, so more than 192192 must be clear glass.
    // Multiplying before dividing keeps the integer result exact to the pixel.
    EXPECT_GT(clearGlass, glass.width() * glass.height() * 8 / 10);
    EXPECT_GT(segments, 500);
}

TEST(WindowIcon, IsCopiedBesideTheProgramWithThreeSizes)
{
    QImageReader reader(QStringLiteral(KV9_ICON_BESIDE_TEST));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    ASSERT_EQ(reader.imageCount(), 3);
    QList<int> sizes;
    // The sizes are gathered and sorted after the loop, so the order of the pictures within the
    // icon file does not matter.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        sizes << image.width();
        // A calculator shape on a transparent ground.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 32, 48}));
}

// The desktop's icons are resources too, and each is the generator's
// drawing at its size, pixel for pixel (alpha-premultiplied in both).
TEST(DesktopIcon, TheCommittedPicturesAreTheGeneratorsDrawings)
{
    for (int size : kv9art::kThemeIconSizes) {
        const QImage committed(QStringLiteral(":/appicon/kv9emu-%1.png").arg(size));
        ASSERT_FALSE(committed.isNull()) << size;
        EXPECT_EQ(committed.size(), QSize(size, size));
        // This has to be checked on the picture as loaded: the conversion below gives every
        // picture an alpha channel and would hide its absence.
        EXPECT_TRUE(committed.hasAlphaChannel()) << size;
        const QImage drawn = kv9art::DrawAppIcon(size);
        // QImage compares pixels within one format, hence the conversion on both sides.
        // Premultiplying also turns every fully transparent pixel into zero, so a colour left
        // beneath it cannot cause a difference.
        EXPECT_EQ(committed.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size << ": run kv9artwork --output images";
    }
}

namespace {

// A picture whose every pixel differs, with a transparent diagonal band.
QImage Pattern(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // The alpha is 0 where x and y are less than 3 apart, a band five pixels wide away from the
    // corners: row 10 is transparent from x 8 to x 12. Because the band is slanted, a mask that is
    // shifted, flipped or wrongly padded no longer matches.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y,
                           qRgba(x * 255 / size, y * 255 / size, (x + y) % 256,
                                 std::abs(x - y) < 3 ? 0 : 255));
    return image;
}

} // namespace

TEST(IcoWriter, PicturesReadBackPixelForPixel)
{
    // 20 and 33 pixels make mask rows that need padding; 256 is stored as 0.
    const QVector<QImage> pictures = {Pattern(20), Pattern(33), Pattern(256)};
    // Mask rows hold one bit per pixel and are filled up to whole 32-bit words: 20 pixels take 4
    // bytes with 12 spare bits, and 33 take 8 bytes with 31 spare bits.
    QByteArray data = kv9art::EncodeIco(pictures);
    ASSERT_FALSE(data.isEmpty());
    // The buffer works on data in place, so data must stay alive and unchanged for as long as the
    // reader is used.
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    ASSERT_EQ(reader.imageCount(), pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].width());
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(read.size(), pictures[i].size());
        int wrong = 0;
        for (int y = 0; y < read.height(); ++y) {
            for (int x = 0; x < read.width(); ++x) {
                const QRgb want = pictures[i].pixel(x, y);
                const QRgb got = read.pixel(x, y);
                // Alpha must match everywhere, but the colour counts only where the wanted pixel
                // is visible, as a fully transparent pixel may lose its colour on the way.
                wrong += qAlpha(want) != qAlpha(got) || (qAlpha(want) != 0 && want != got);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The format keeps each side in one byte, with 0 standing for 256, so 257 has no encoding. One
// such picture refuses the whole set, even beside a valid one of 16, and an empty list or a null
// picture gives no data either.
TEST(IcoWriter, RefusesPicturesTheFormatCannotHold)
{
    EXPECT_TRUE(kv9art::EncodeIco({}).isEmpty());
    EXPECT_TRUE(kv9art::EncodeIco({Pattern(16), Pattern(257)}).isEmpty());
    EXPECT_TRUE(kv9art::EncodeIco({QImage()}).isEmpty());
    QString error;
    // The folder does not exist, so the write has to fail, and the failure must come with a
    // message in error.
    EXPECT_FALSE(
        kv9art::WriteIcoFile(QStringLiteral("/nonexistent-folder/x.ico"), {Pattern(16)}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The icon file on every kind of target: written where the path leads, the
// target's kind unchanged.
TEST(IcoWriter, WritesWhereItsPathLeads)
{
    // These bytes are what each written file is compared with, so WriteIcoFile has to write the
    // same encoding that EncodeIco returns.
    const QByteArray ico = kv9art::EncodeIco({Pattern(16)});
    ASSERT_FALSE(ico.isEmpty());
    outputtargets::ExpectEveryTarget(
        "the icon file", ico,
        [](const QString& path) {
            QString error;
            const bool written = kv9art::WriteIcoFile(path, {Pattern(16)}, &error);
            return outputtargets::WriteOutcome{written, error};
        },
        [](const QString&) { return QString(); });
}
