// The controller's LCD label: every refresh composes the picture, and the
// label gets a new one only when display RAM, the sleep blanking or the
// ratio changed it.
#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <memory>

namespace {

constexpr int64_t kClockStart = 1000000;

class LcdLabel : public ::testing::Test
{
protected:
    // The one application object of the program, made on first use (not
    // when the tests are only listed) and kept to the end, where Qt's own
    // objects go with the process.
    static void SetUpTestSuite()
    {
        if (qApp)
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_lcd_label";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    void SetUp() override
    {
        HostClock::UseVirtualClock(kClockStart);
        // The built-in firmware, its passes run by nobody: display RAM holds
        // only what the test writes.
        emu = std::make_unique<CEmuCpu>(QString::fromLatin1(CEmuCpu::kBuiltInImagePath), true);
        ASSERT_NE(emu->Machine(), nullptr);
        label = std::make_unique<QLabel>();
    }
    void TearDown() override
    {
        label.reset();
        emu.reset();
        HostClock::UseHostClock();
    }
    qint64 Shown() const { return label->pixmap(Qt::ReturnByValue).cacheKey(); }
    QImage ShownImage() const { return label->pixmap(Qt::ReturnByValue).toImage(); }
    CCpu& Cpu() { return emu->Machine()->Cpu(); }

    std::unique_ptr<CEmuCpu> emu;
    std::unique_ptr<QLabel> label;
};

TEST_F(LcdLabel, AnUnchangedFrameLeavesTheLabelsPicture)
{
    emu->PaintLCD(label.get(), 1.0);
    const qint64 first = Shown();
    ASSERT_NE(first, 0);
    for (int k = 0; k < 3; ++k) {
        emu->PaintLCD(label.get(), 1.0);
        EXPECT_EQ(Shown(), first) << "refresh " << k;
    }
}

TEST_F(LcdLabel, DisplayRamTheRatioAndTheBlankingGiveANewPicture)
{
    emu->PaintLCD(label.get(), 1.0);
    qint64 shown = Shown();
    // The top-left dot (line 1, column 0) at (1, 45).
    ASSERT_EQ(ShownImage().pixelColor(2, 46), QColor(Qt::white));
    Cpu().LCDRam().Write(0, 0, 0x02);
    emu->PaintLCD(label.get(), 1.0);
    EXPECT_NE(Shown(), shown);
    EXPECT_EQ(ShownImage().pixelColor(2, 46), QColor(Qt::black));
    shown = Shown();

    emu->PaintLCD(label.get(), 0.5);
    EXPECT_NE(Shown(), shown);
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(385, 156));
    emu->PaintLCD(label.get(), 1.0);
    shown = Shown();

    // Asleep with MS1 0 the display is blank, and shows again on waking.
    Cpu().Registers().SetRawBit(Reg::SYSCON, 1, 0);
    Cpu().SetRunState(CCpu::Sleeping);
    emu->PaintLCD(label.get(), 1.0);
    EXPECT_NE(Shown(), shown);
    EXPECT_EQ(ShownImage().pixelColor(2, 46), QColor(Qt::white));
    Cpu().SetRunState(CCpu::RunMain);
    emu->PaintLCD(label.get(), 1.0);
    EXPECT_EQ(ShownImage().pixelColor(2, 46), QColor(Qt::black));
}

TEST_F(LcdLabel, ALabelThatLostThePictureGetsItAgain)
{
    emu->PaintLCD(label.get(), 1.0);
    label->clear();
    emu->PaintLCD(label.get(), 1.0);
    ASSERT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(770, 312));

    QLabel other;
    emu->PaintLCD(&other, 1.0);
    EXPECT_FALSE(other.pixmap(Qt::ReturnByValue).isNull());
}

} // namespace
