// The controller's LCD label: every refresh composes the picture, and the
// label gets a new one only when display RAM, the sleep blanking or the
// ratio changed it; a change of what the display shows is heard through the
// event loop, once until the display is drawn again.
#include <CEmuCpu.h>
#include <CIce.h>
#include <CLcdPicture.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <functional>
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

// The dot and icon pictures are read by the first picture drawn, not at
// the start: a run that draws none never loads them.
TEST_F(LcdLabel, ThePicturesLoadWithTheFirstPictureDrawn)
{
    const tLcdCell& shift = CLcdPicture::Cell(0, 7);
    ASSERT_EQ(shift.enabled, 1);
    EXPECT_EQ(shift.loaded, nullptr) << "loaded at the start";
    emu->ComposeLCD(1.0);
    ASSERT_NE(shift.loaded, nullptr);
    EXPECT_FALSE(shift.loaded->isNull());
    EXPECT_NE(CLcdPicture::Cell(1, 0).loaded, nullptr);
}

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

// What the picture shows changed: the controller's callback is heard once,
// through the event loop, and no more until the display has been drawn
// again, however many changes come meanwhile; a write that changes no cell
// is no change.
TEST_F(LcdLabel, AChangeOfTheDisplayIsHeardOnceUntilItIsDrawn)
{
    int heard = 0;
    emu->SetDisplayChangedCallback([&] { ++heard; });
    QCoreApplication::processEvents();
    CIce& ice = *emu->Machine();
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int calls; // 0: not a change
    };
    const Case cases[] = {
        {"a display RAM cell written", [&] { Cpu().LCDRam().Write(3, 100, 0x5A); }, 1},
        {"the same value again", [&] { Cpu().LCDRam().Write(3, 100, 0x5A); }, 0},
        {"display RAM cleared", [&] { Cpu().LCDRam().Clear(); }, 1},
        {"the display switched on", [&] { ice.LCDCommand(0xAF); }, 1},
        {"and off", [&] { ice.LCDCommand(0xAE); }, 1},
        {"off again", [&] { ice.LCDCommand(0xAE); }, 0},
        {"the start line moved", [&] { ice.LCDCommand(0x40 | 5); }, 1},
        {"the same start line", [&] { ice.LCDCommand(0x40 | 5); }, 0},
        {"a page selected", [&] { ice.LCDCommand(0xB2); }, 0},
        {"the CPU asleep", [&] { Cpu().SetRunState(CCpu::Sleeping); }, 1},
        {"and awake", [&] { Cpu().SetRunState(CCpu::RunMain); }, 1},
        {"from one run state to another", [&] { Cpu().SetRunState(CCpu::RunSub); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emu->PaintLCD(label.get(), 1.0);
        QCoreApplication::processEvents();
        heard = 0;
        c.change();
        EXPECT_EQ(heard, 0) << "heard through the event loop, not at once";
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, c.calls);
        // More changes before the drawing: nothing more.
        Cpu().LCDRam().Write(7, 7, Cpu().LCDRam().Read(7, 7) ^ 0x10);
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, 1);
    }
    emu->SetDisplayChangedCallback({});
    emu->PaintLCD(label.get(), 1.0);
    Cpu().LCDRam().Write(0, 0, 0x77);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1) << "no callback: nothing heard";
}

// The notice comes after the change it tells of: a reader woken by it at
// that very moment (as the GUI thread may be) sees the new state.
TEST_F(LcdLabel, TheNoticeFollowsTheChange)
{
    CIce& ice = *emu->Machine();
    CLCDRam& lcd = Cpu().LCDRam();
    Cpu().Registers().SetRawBit(Reg::SYSCON, 1, 0); // MS1 0: asleep is blank
    lcd.Write(2, 9, 0x81);
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool()> seen; // what the reader must see
    };
    auto cell = [&] {
        int32_t page[CLCDRam::kColumns];
        ice.GetLCDPage(2, page);
        return page[9];
    };
    const Case cases[] = {
        {"a cell written", [&] { lcd.Write(2, 9, 0x42); }, [&] { return cell() == 0x42; }},
        {"asleep", [&] { Cpu().SetRunState(CCpu::Sleeping); }, [&] { return cell() == 0; }},
        {"awake", [&] { Cpu().SetRunState(CCpu::RunMain); }, [&] { return cell() == 0x42; }},
        {"the display on", [&] { ice.LCDCommand(0xAF); },
         [&] { return ice.LcdController().displayOn == 1; }},
        {"the start line", [&] { ice.LCDCommand(0x40 | 9); },
         [&] { return ice.LcdController().startLine == 9; }},
        {"cleared", [&] { lcd.Clear(); }, [&] { return cell() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Reader
        {
            const Case* now;
            int calls = 0;
            bool sawIt = false;
        } reader{&c};
        const CLCDRam::Listener listener{[](void* context) {
                                             auto* r = static_cast<Reader*>(context);
                                             ++r->calls;
                                             r->sawIt = r->now->seen();
                                         },
                                         &reader};
        lcd.SetListener(&listener);
        lcd.TakeChange();
        c.change();
        lcd.SetListener(nullptr);
        EXPECT_EQ(reader.calls, 1);
        EXPECT_TRUE(reader.sawIt);
    }
}

// The firmware drawing on the worker thread: each change drawn, never two
// calls between two drawings, and once the display stays as it is, no call.
TEST(LcdLabelThreaded, TheWorkerThreadsChangesAreHeardOnTheGuiThread)
{
    HostClock::UseHostClock();
    if (!qApp) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_lcd_label";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    QLabel label;
    int heard = 0, drawn = 0, most = 0;
    {
        CEmuCpu emu{EmuStartOptions{}};
        emu.SetDisplayChangedCallback([&] {
            ++heard;
            most = std::max(most, heard - drawn);
            emu.PaintLCD(&label, 1.0);
            ++drawn;
        });
        // The firmware draws its entry screen; then only the cursor blinks.
        QElapsedTimer waited;
        waited.start();
        while (heard == 0 && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        emu.Close();
        QCoreApplication::processEvents();
    }
    EXPECT_GE(heard, 1);
    EXPECT_EQ(most, 1);
    EXPECT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());
    HostClock::UseVirtualClock(kClockStart);
}

} // namespace
