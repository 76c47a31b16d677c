#include "LcdSmoothScale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// A canvas-sized picture with every shade, and runs of equal rows as the
// dot lines make them.
QImage Speckled(unsigned seed, QSize size = QSize(770, 312))
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (y > 0 && random() % 3 == 0) {
            std::memcpy(row, image.constScanLine(y - 1), size_t(size.width()) * 4);
            continue;
        }
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

QImage QtSmooth(const QImage& image, const QSize& size)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Every window height from the smallest to the largest maps to one LCD
// size; the filter gives Qt's pixels for a spread of them.
TEST(LcdSmoothScale, MatchesQtSmoothScalingAcrossTheWindowHeights)
{
    const QImage canvas = Speckled(1);
    int compared = 0;
    for (int height = 671; height < 2039; height += 9) {
        const double ratio = height / 2039.0;
        const QSize size(int(ratio * 770 + 0.5), int(ratio * 312 + 0.5));
        const QImage mine = lcdscale::SmoothScaleDownUnchecked(canvas, size);
        if (mine.isNull())
            continue;
        ASSERT_TRUE(mine == QtSmooth(canvas, size)) << size.width() << "x" << size.height();
        ++compared;
    }
    EXPECT_GT(compared, 140);
}

// Shapes far from the window's: the filter either gives Qt's pixels or,
// for reductions beyond 1/14 of the height, leaves the job to Qt.
TEST(LcdSmoothScale, MatchesQtForOddShapesAndStrongReductions)
{
    const QSize sizes[] = {{1, 1},   {2, 300}, {769, 311}, {385, 1},
                           {60, 20}, {60, 23}, {100, 311}, {5, 200}};
    for (unsigned seed = 2; seed < 4; ++seed) {
        const QImage canvas = Speckled(seed);
        for (const QSize& size : sizes) {
            const QImage mine = lcdscale::SmoothScaleDownUnchecked(canvas, size);
            if (mine.isNull()) {
                EXPECT_LT(size.height() * 14, canvas.height())
                    << size.width() << "x" << size.height();
            } else {
                EXPECT_TRUE(mine == QtSmooth(canvas, size)) << size.width() << "x" << size.height();
            }
        }
    }
    // Another source size than the canvas.
    const QImage small = Speckled(9, QSize(101, 37));
    for (const QSize& size : {QSize(100, 36), QSize(33, 12), QSize(7, 5)})
        EXPECT_TRUE(lcdscale::SmoothScaleDownUnchecked(small, size) == QtSmooth(small, size));
}

TEST(LcdSmoothScale, LeavesEnlargingAndOtherFormatsToQt)
{
    const QImage canvas = Speckled(5);
    for (const QSize& size : {QSize(770, 312), QSize(770, 200), QSize(500, 312), QSize(800, 400),
                              QSize(0, 10), QSize(10, 0)}) {
        EXPECT_TRUE(lcdscale::SmoothScaleDown(canvas, size).isNull())
            << size.width() << "x" << size.height();
    }
    EXPECT_TRUE(
        lcdscale::SmoothScaleDown(canvas.convertToFormat(QImage::Format_ARGB32), QSize(253, 103))
            .isNull());
    EXPECT_TRUE(lcdscale::SmoothScaleDown(QImage(), QSize(253, 103)).isNull());
    // The checked entry point agrees with Qt where it applies.
    const QImage scaled = lcdscale::SmoothScaleDown(canvas, QSize(253, 103));
    ASSERT_FALSE(scaled.isNull());
    EXPECT_TRUE(scaled == QtSmooth(canvas, QSize(253, 103)));
}

} // namespace
