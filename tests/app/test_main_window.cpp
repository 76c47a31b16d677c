/*
 * Drives the main window, its about box, menus and help in an offscreen application and checks
 * what a user would see or cause. The window talks to a recording controller instead of an
 * emulator: tests send Qt events or trigger menu actions, then read key codes, paint counts and
 * sizes from fake::Log, or set answers there before the window asks. The base fixture empties the
 * log and the settings before it builds a window, so a test starts from the default size and key
 * map. Clock, LCD cells and screen area are shared by the whole program, so tests that change them
 * put them back.
 */
#include "FakeController.h"
#include "ImageButton.h"
#include "OutputTargets.h"
#include "PanelTestSupport.h"
#include "aboutdialog.h"
#include "mainwindow.h"

#include "CLcdPicture.h"
#include "HostClock.h"
#include "KeyMap.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

// The smallest window is 671 pixels high and the faceplate 2039, which gives about 0.32908.
// Expected values are worked out from this constant rather than from the window's own ratio, so an
// error in the window's ratio shows up as a difference.
constexpr double kStartRatio = 671.0 / 2039.0;

// Checks the condition, then lets the event loop run for 10 ms, and repeats; with the default of
// 2000 ms that is up to 200 rounds. Timers and posted events are handled during the waits, which
// is what lets a deferred resize or drawing happen. The condition is tested once more after the
// last wait, so a change in the final 10 ms still counts.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (condition())
            return true;
        QTest::qWait(10);
    }
    return condition();
}

// The full-size artwork, 929 x 2039. The pixmap is null when the resource is not linked into the
// test program; tests that compare pixels with it directly skip themselves then.
QPixmap Faceplate()
{
    return QPixmap(QStringLiteral(":/Images/Images/Emu.png"));
}

// Brings both sides of a comparison to one pixel format without alpha, so that equality speaks of
// colours and not of how a pixmap happens to store them.
QImage Rgb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Every scaled value of the window's rule, computed the long way.
int Scaled(int value, double ratio)
{
    // Adding 0.5 and cutting off rounds to the nearest whole number for the non-negative values
    // used here: 929 at the start ratio is 305.72, then 306.22, so 306.
    return int(value * ratio + 0.5);
}

// Gives a test one shown window on a clean record. Derived fixtures and the aliases further down
// reuse it, so the helpers here serve the key, menu, about and help tests as well.
class PanelWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { paneltest::EnsureApplication(); }

    void SetUp() override
    {
        // The order matters: the window's constructor makes the controller and reads the settings,
        // so both the record and the settings have to be reset first. Replacing the record also
        // drops a display callback left from an earlier window.
        fake::Log() = fake::tControllerLog();
        paneltest::ClearSettings();
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override { window.reset(); }

    QLabel* Lcd() const
    {
        // The LCD label is looked up by type among the direct children, whatever its name. Another
        // label placed before it as a direct child of the window would be returned instead.
        return window->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    }

    ImageButton* Key(int id) const
    {
        // A key code doubles as the button's id in the group and, less one, as the index into
        // BtnRectTable. An id the group does not know gives a null pointer.
        return static_cast<ImageButton*>(window->findChild<QButtonGroup*>()->button(id));
    }

    int ScaledValue(int value) const
    {
        // GetScaledValue is reached by name through Qt's meta-object system, so renaming it breaks
        // the tests at run time, not when they are compiled. The result stays -1 if the call
        // cannot be made, a value none of the expected sizes can have.
        int result = -1;
        QMetaObject::invokeMethod(window.get(), "GetScaledValue", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(int, value));
        return result;
    }

    // The position lies 10 pixels above the client area, on the title bar. sendEvent delivers the
    // event before it returns, so the window's state can be checked on the next line.
    void SendFrameMouse(QEvent::Type type)
    {
        QMouseEvent event(type, QPointF(10, -10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    // A frame drag as the window system reports it: a press on the frame,
    // the window resized to `size`, the release.
    void DragFrameTo(const QSize& size)
    {
        // The press has to come before the resize, since the window treats a resize as part of a
        // drag just when it has seen the press. If the size is not reached, the assertion leaves
        // this helper and the release is not sent.
        SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
        window->resize(size);
        ASSERT_TRUE(WaitFor([&] { return window->size() == size; }));
        SendFrameMouse(QEvent::NonClientAreaMouseButtonRelease);
    }

    // The released picture of key `id`: its rectangle cut out of the
    // faceplate scaled to the window.
    QImage ReleasedPicture(int id) const
    {
        // Takes the ratio and size the window reports at this moment, so it can be used after a
        // resize or zoom as well. The whole faceplate is scaled first and the key cut out
        // afterwards; scaling the cut-out by itself would blend its edge pixels differently.
        const double ratio = window->ScaledRatio();
        const tRect& r = BtnRectTable[id - 1];
        const QPixmap scaled = Faceplate().scaled(window->ScaledWidth(), window->ScaledHeight(),
                                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Rgb(scaled.copy(Scaled(r.left, ratio), Scaled(r.top, ratio), Scaled(r.width, ratio),
                               Scaled(r.height, ratio)));
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(PanelWindow, StartsAtTheTopLeftAtTheSmallestSize)
{
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    // 306 is the faceplate's width of 929 at the height of 671. It is the minimum too, so the
    // window can be made larger from here but not smaller.
    EXPECT_EQ(window->size(), QSize(306, 671));
    EXPECT_EQ(window->minimumSize(), QSize(306, 671));
    EXPECT_EQ(window->maximumSize(), QSize(2 * 929, 2 * 2039)) << "up to the 200% zoom";
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), kStartRatio);
    EXPECT_EQ(window->ScaledWidth(), 306);
    EXPECT_EQ(window->ScaledHeight(), 671);
    EXPECT_EQ(window->ResizeState(), 0);

    // The type is compared under the mask because Qt::Dialog contains the bit of Qt::Window: a
    // simple test with & would also succeed for an ordinary window.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(window->objectName(), "MainWindow");
    EXPECT_EQ(window->windowTitle(), "KELVARO KV-9 Ultra Emulator");
    EXPECT_EQ(window->font().family(), "Arial");
    EXPECT_EQ(window->font().pointSize(), 10);
    EXPECT_EQ(window->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(window->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(window->locale().language(), QLocale::English);
    EXPECT_EQ(int(window->locale().country()), 233);
    EXPECT_EQ(window->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(window->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    ASSERT_NE(window->centralWidget(), nullptr);
    EXPECT_EQ(window->centralWidget()->objectName(), "centralWidget");

    // The controller was made once, with the built-in firmware and the
    // memory kept in the user's data folder, and the LCD is drawn from the
    // start.
    EXPECT_EQ(fake::Log().constructed, 1);
    EXPECT_TRUE(fake::Log().imagePath.isEmpty());
    EXPECT_EQ(fake::Log().memoryPath,
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/memory.kv9m");
    EXPECT_FALSE(fake::Log().fresh);
    EXPECT_GE(fake::Log().paints, 1);
    EXPECT_TRUE(fake::Log().displayChanged) << "the window listens for display changes";
}

// The LCD is drawn when the controller reports a change, at most once per
// refresh period, and not at all while nothing changes: no timer runs then.
TEST_F(PanelWindow, TheLcdIsDrawnWhenTheDisplayChanges)
{
    ASSERT_TRUE(fake::Log().displayChanged);
    // Lets drawings left over from the start come to an end, so that the count taken next is a
    // steady one to compare with.
    QTest::qWait(3 * MainWindow::kLcdRefreshMs);
    const int shown = fake::Log().paints;
    QTest::qWait(10 * MainWindow::kLcdRefreshMs);
    EXPECT_EQ(fake::Log().paints, shown) << "no drawing while nothing changes";

    // A change reaches the label: drawn at once (the last drawing is older
    // than the period), with the controller's picture.
    QLabel* lcd = Lcd();
    ASSERT_NE(lcd, nullptr);
    // A pixmap's cache key changes when its contents are replaced, so comparing keys shows that
    // the label received a new picture without comparing pixels.
    const qint64 before = lcd->pixmap(Qt::ReturnByValue).cacheKey();
    CLcdPicture::Cell(1, 0).on = 1; // the top-left dot
    fake::Log().displayChanged();
    EXPECT_EQ(fake::Log().paints, shown + 1);
    EXPECT_NE(lcd->pixmap(Qt::ReturnByValue).cacheKey(), before);
    // Changes in a burst: one more drawing when the period is over, however
    // many there were.
    for (int k = 0; k < 50; ++k)
        fake::Log().displayChanged();
    // The fifty changes follow the drawing directly, inside the same refresh period, so none of
    // them may draw before the event loop has run. WaitFor then lets the one deferred drawing
    // happen.
    EXPECT_EQ(fake::Log().paints, shown + 1);
    ASSERT_TRUE(WaitFor([&] { return fake::Log().paints == shown + 2; }));
    QTest::qWait(5 * MainWindow::kLcdRefreshMs);
    EXPECT_EQ(fake::Log().paints, shown + 2);
    // The cell table is static and outlives the window, so the dot is switched off again for
    // whatever test runs next.
    CLcdPicture::Cell(1, 0).on = 0;
}

TEST_F(PanelWindow, ScalingRuleRoundsEachValueOnItsOwn)
{
    // The values are those of the LCD window and the faceplate, plus 0 and 1 as the small end.
    // Position and size are rounded separately, so a scaled right edge can differ by a pixel from
    // left plus width.
    for (int value : {0, 1, 80, 375, 770, 312, 929, 2039})
        EXPECT_EQ(ScaledValue(value), Scaled(value, kStartRatio)) << value;
    EXPECT_EQ(ScaledValue(929), 306); // 305.72 + 0.5
    // The ratio for a height is that height over 2039, whatever the window's present height: for
    // 1000 it is 0.49044. It is asked by name like GetScaledValue above.
    double ratio = 0;
    QMetaObject::invokeMethod(window.get(), "GetScaledRatio", Qt::DirectConnection,
                              Q_RETURN_ARG(double, ratio), Q_ARG(int, 1000));
    EXPECT_DOUBLE_EQ(ratio, 1000 / 2039.0);
}

TEST_F(PanelWindow, LcdLabelCoversTheDisplayWindow)
{
    QLabel* lcd = Lcd();
    ASSERT_NE(lcd, nullptr);
    EXPECT_TRUE(lcd->windowFlags() & Qt::SubWindow);
    // The display window is 80, 375, 770, 312 on the faceplate. Times 0.32908 that is 26.3, 123.4,
    // 253.4 and 102.7, rounded to 26, 123, 253 and 103.
    EXPECT_EQ(lcd->geometry(), QRect(26, 123, 253, 103));
    ASSERT_TRUE(WaitFor([&] { return !lcd->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(lcd->pixmap(Qt::ReturnByValue).size(), QSize(253, 103));
}

TEST_F(PanelWindow, FrameDragToHeight1000SnapsTheWidthTo456)
{
    // Follows ResizeState through a drag: 0 at rest, 1 once the frame is pressed, 3 when the
    // window has been resized during the press, and 0 again after the release. The width is
    // corrected at the end, because changing it during the drag would work against the user's
    // hand.
    paneltest::DebugLog log;
    SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
    EXPECT_EQ(window->ResizeState(), 1);
    window->resize(306, 1000);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 1000; }));
    EXPECT_EQ(window->ResizeState(), 3);
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), 1000 / 2039.0);
    // 929 * 1000 / 2039 is 455.6, so 456. The scaled width is known as soon as the height changes,
    // while the real width still is 306.
    EXPECT_EQ(window->ScaledWidth(), 456);
    EXPECT_EQ(window->width(), 306) << "the width waits for the release";

    SendFrameMouse(QEvent::NonClientAreaMouseButtonRelease);
    EXPECT_EQ(window->ResizeState(), 0);
    ASSERT_TRUE(WaitFor([&] { return window->width() == 456; }));
    EXPECT_EQ(window->height(), 1000);
    EXPECT_TRUE(log.Lines().contains("0"));

    const double ratio = 1000 / 2039.0;
    EXPECT_EQ(Lcd()->geometry(),
              QRect(Scaled(80, ratio), Scaled(375, ratio), Scaled(770, ratio), Scaled(312, ratio)));
    // The LCD and the keys are placed from the faceplate's own coordinates at the new ratio.
    // Scaling their previous, already rounded places would let errors grow with each resize.
    for (int id = 1; id <= kKeyCount; ++id) {
        const tRect& r = BtnRectTable[id - 1];
        ASSERT_EQ(Key(id)->geometry(), QRect(Scaled(r.left, ratio), Scaled(r.top, ratio),
                                             Scaled(r.width, ratio), Scaled(r.height, ratio)))
            << id;
    }
}

TEST_F(PanelWindow, SideDragSnapsBackAndAMoveDoesNotResize)
{
    // The height stays at 671, so the ratio does not change and the extra width is taken back to
    // 306 after the release.
    DragFrameTo(QSize(500, 671));
    ASSERT_TRUE(WaitFor([&] { return window->width() == 306; }));
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), kStartRatio);

    // Press and release on the title bar without a resize.
    paneltest::DebugLog log;
    SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
    SendFrameMouse(QEvent::NonClientAreaMouseButtonRelease);
    // Gives a wrongly scheduled resize time to show up before the size is checked; without the
    // wait the check would pass too early.
    QTest::qWait(30);
    EXPECT_EQ(window->size(), QSize(306, 671));
    EXPECT_EQ(window->ResizeState(), 0);
    EXPECT_FALSE(log.Lines().contains("0"));

    // A resize outside a frame drag rescales but leaves the state idle.
    window->resize(306, 800);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 800; }));
    EXPECT_EQ(window->ResizeState(), 0);
    // 929 * 800 / 2039 is 364.49, which with 0.5 added is just short of 365, so the result is 364.
    EXPECT_EQ(window->ScaledWidth(), Scaled(929, 800 / 2039.0));
}

TEST_F(PanelWindow, FaceplateShowsThroughEverywhereButTheLcd)
{
    const QPixmap faceplate = Faceplate();
    if (faceplate.isNull())
        GTEST_SKIP() << "the artwork is not linked in";
    ASSERT_EQ(faceplate.size(), QSize(929, 2039));
    QTest::qWait(30);
    // Grabs the window as painted, keys included. In their released state the keys are cut-outs of
    // the same scaled faceplate, so they must not be visible as seams.
    QImage shown = Rgb(window->grab());
    QImage expected =
        Rgb(faceplate.scaled(306, 671, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ASSERT_EQ(shown.size(), expected.size());
    // The LCD's contents are not part of the faceplate, so its area is painted black in both
    // pictures before they are compared.
    for (QImage* image : {&shown, &expected})
        QPainter(image).fillRect(Lcd()->geometry(), Qt::black);
    EXPECT_TRUE(shown == expected);
}

TEST_F(PanelWindow, LcdShowsTheComposedDisplay)
{
    // The rest of the page is zero, so just the two cells named are on after decoding. The
    // callback then tells the window to draw, as decoding by itself does not.
    int32_t page[CLcdPicture::kColumns] = {};
    page[7] = 0x01; // SHIFT
    page[0] = 0x02; // top-left dot
    CLcdPicture::DecodePage(0, page);
    ASSERT_TRUE(fake::Log().displayChanged);
    fake::Log().displayChanged(); // as the controller reports a change
    ASSERT_TRUE(WaitFor([&] {
        return Rgb(Lcd()->pixmap(Qt::ReturnByValue)) ==
               CLcdPicture::ComposeReference(kStartRatio).convertToFormat(QImage::Format_RGB32);
    }));
    // The cells are static and would still be on in the next test's window.
    CLcdPicture::SwitchAllOff();
}

TEST_F(PanelWindow, MouseDiagnostics)
{
    paneltest::DebugLog log;
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    EXPECT_TRUE(log.Lines().contains("Up"));
    log.Clear();
    // Built by hand because the held buttons matter: in a move event the fourth argument names the
    // button that caused it, none, and the fifth those that are down.
    QMouseEvent rightDrag(QEvent::MouseMove, QPointF(150, 60), Qt::NoButton, Qt::RightButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &rightDrag);
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines().first().startsWith("Right mouse click!"));
    log.Clear();
    // With both buttons down the window writes nothing, so it has to compare the button state as a
    // whole and not test for the right button's bit.
    QMouseEvent bothDrag(QEvent::MouseMove, QPointF(150, 60), Qt::NoButton,
                         Qt::RightButton | Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &bothDrag);
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(PanelWindow, TearDownStopsEverythingBeforeTheController)
{
    // The controller is destroyed as part of the window, and its destructor counts the timers and
    // buttons that are left. The counts start at -1, so a 0 also proves that the window was found
    // and looked at. A timer still alive at that point could call into a controller that is going
    // away.
    window.reset();
    EXPECT_EQ(fake::Log().destroyed, 1);
    EXPECT_EQ(fake::Log().timersAtDestruction, 0);
    EXPECT_EQ(fake::Log().buttonsAtDestruction, 0);
}

TEST_F(PanelWindow, ClosingTheWindowEndsTheEventLoop)
{
    // The test program normally keeps running when its windows close, so the behaviour of the real
    // program is switched on for this test and off again afterwards.
    qApp->setQuitOnLastWindowClosed(true);
    QTimer::singleShot(50, window.get(), &QWidget::close);
    QTimer safety;
    safety.setSingleShot(true);
    // Ends the loop after 5 seconds with 99 if closing the window did not, so that a failure shows
    // as a wrong result instead of a test that hangs.
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(5000);
    const int result = QCoreApplication::exec();
    qApp->setQuitOnLastWindowClosed(false);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(window->isVisible());
}

// Keys -----------------------------------------------------------------------

// The keys as the window's first mapping (Classic) drives them.
class PanelKeys : public PanelWindow
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since it makes the window whose map is set here. A new
        // window starts in the PC map.
        PanelWindow::SetUp();
        window->SetKeyMap(keymap::Layout::Classic);
    }
};

TEST_F(PanelKeys, MappingTableOfThePcKeyboard)
{
    // Several PC keys may give the same calculator key, such as Plus and Equal for kAdd, but a PC
    // key gives one code at most. That is why the table built below is keyed by the Qt key.
    struct
    {
        int key, code;
    } const mapped[] = {
        {Qt::Key_0, keys::kDigit0},     {Qt::Key_1, keys::kDigit1},
        {Qt::Key_2, keys::kDigit2},     {Qt::Key_3, keys::kDigit3},
        {Qt::Key_4, keys::kDigit4},     {Qt::Key_5, keys::kDigit5},
        {Qt::Key_6, keys::kDigit6},     {Qt::Key_7, keys::kDigit7},
        {Qt::Key_8, keys::kDigit8},     {Qt::Key_9, keys::kDigit9},
        {Qt::Key_Space, keys::kAC},     {Qt::Key_Plus, keys::kAdd},
        {Qt::Key_Equal, keys::kAdd},    {Qt::Key_Minus, keys::kTan},
        {Qt::Key_Asterisk, keys::kOn},  {Qt::Key_multiply, keys::kOn},
        {Qt::Key_Period, keys::kDot},   {Qt::Key_Slash, keys::kDiv},
        {Qt::Key_division, keys::kDiv}, {Qt::Key_A, keys::kOptn},
        {Qt::Key_B, keys::kDMS},        {Qt::Key_C, keys::kCalc},
        {Qt::Key_D, keys::kSin},        {Qt::Key_E, keys::kCos},
        {Qt::Key_F, keys::kUp},         {Qt::Key_M, keys::kNeg},
        {Qt::Key_X, keys::kRPar},       {Qt::Key_Y, keys::kSD},
        {Qt::Key_Escape, keys::kOn},    {Qt::Key_Return, keys::kEqu},
        {Qt::Key_Enter, keys::kEqu},    {Qt::Key_Delete, keys::kDel},
        {Qt::Key_Left, keys::kVarX},    {Qt::Key_Up, keys::kInv},
        {Qt::Key_Right, keys::kRight},  {Qt::Key_Down, keys::kDown},
        {Qt::Key_Shift, keys::kShift},  {Qt::Key_Alt, keys::kAlpha},
        {Qt::Key_F8, keys::kMul},       {Qt::Key_F9, keys::kCalc},
    };
    std::map<int, int> table;
    for (const auto& m : mapped) {
        table[m.key] = m.code;
        EXPECT_EQ(MainWindow::GetKeyBtnId(m.key), m.code) << std::hex << m.key;
    }
    // Every other key gives 0: printable keys, the function and editing
    // keys, the modifiers.
    std::vector<int> others;
    // Covers the Latin-1 range and then Qt's special keys from Escape to Direction_R. The keys
    // listed above are left out by the lookup in the loop that follows.
    for (int key = 0x20; key <= 0xFF; ++key)
        others.push_back(key);
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        others.push_back(key);
    others.push_back(0);
    others.push_back(-1);
    for (int key : others) {
        if (!table.count(key)) {
            EXPECT_EQ(MainWindow::GetKeyBtnId(key), 0) << std::hex << key;
        }
    }
    // Keys without a PC key.
    std::set<int> reachable;
    // Collects the codes some PC key can press; the ones listed next must be missing. kLeft is
    // among them although the PC has a Left key, because that key gives kVarX in this map.
    for (const auto& m : mapped)
        reachable.insert(m.code);
    for (int code : {keys::kAns, keys::kSum, keys::kEng, keys::kFrac, keys::kLeft, keys::kLn,
                     keys::kLogXY, keys::kLPar, keys::kMenu, keys::kMPlus, keys::kPowX2,
                     keys::kPowXY, keys::kRCL, keys::kSqrt, keys::kSub, keys::kX10})
        EXPECT_FALSE(reachable.count(code)) << code;
}

TEST_F(PanelKeys, ButtonsLieOnTheirKeyCaps)
{
    EXPECT_EQ(Key(keys::kDigit0)->geometry(), QRect(27, 619, 40, 32));
    for (int id = 1; id <= kKeyCount; ++id) {
        const tRect& r = BtnRectTable[id - 1];
        // Position and size are compared for the whole table at the start ratio. The first check
        // above holds literal numbers, so an error shared by the window and Scaled would still be
        // noticed there.
        ASSERT_EQ(Key(id)->geometry(),
                  QRect(Scaled(r.left, kStartRatio), Scaled(r.top, kStartRatio),
                        Scaled(r.width, kStartRatio), Scaled(r.height, kStartRatio)))
            << id;
        EXPECT_FALSE(Key(id)->isCheckable());
        EXPECT_FALSE(Key(id)->autoRepeat());
    }
    // No two caps overlap, and none covers the LCD window.
    const QRect lcd(80, 375, 770, 312);
    for (int a = 0; a < kKeyCount; ++a) {
        const QRect ra(BtnRectTable[a].left, BtnRectTable[a].top, BtnRectTable[a].width,
                       BtnRectTable[a].height);
        EXPECT_FALSE(ra.intersects(lcd)) << a + 1;
        for (int b = a + 1; b < kKeyCount; ++b)
            EXPECT_FALSE(ra.intersects(QRect(BtnRectTable[b].left, BtnRectTable[b].top,
                                             BtnRectTable[b].width, BtnRectTable[b].height)))
                << a + 1 << " " << b + 1;
    }
}

TEST_F(PanelKeys, PressedPictureOfKeyOneAtTheStartSize)
{
    const QPixmap faceplate = Faceplate();
    if (faceplate.isNull())
        GTEST_SKIP() << "the artwork is not linked in";
    // Scales the faceplate just as the window does at its start size, so the key pictures can be
    // compared pixel by pixel.
    const QPixmap scaled =
        faceplate.scaled(306, 671, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), Rgb(scaled.copy(27, 619, 40, 32)));

    QTest::mousePress(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QImage pressed(40, 32, QImage::Format_RGB32);
    pressed.fill(Qt::white);
    // A pressed key shows the faceplate moved one pixel to the right and down: the cut starts at
    // 26, 618 instead of 27, 619 and is drawn at the key's corner. It is 39 x 31, so the last
    // column and row of the 40 x 32 picture stay white.
    QPainter(&pressed).drawPixmap(0, 0, scaled.copy(26, 618, 39, 31));
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), pressed);
    EXPECT_EQ(Key(keys::kDigit0)->Pixmap().size(), QSize(40, 32));
    // The code is sent on the press. The controller gets no release; the check after the mouse
    // release shows the same single code.
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit0});

    QTest::mouseRelease(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), Rgb(scaled.copy(27, 619, 40, 32)));
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit0}) << "releases are not sent";
}

TEST_F(PanelKeys, HeldPcKeyActsOnceAndItsReleaseRestoresThePicture)
{
    // The picture is kept from before the press, because it is the one the release has to bring
    // back.
    const QImage released = Rgb(Key(keys::kDigit5)->Pixmap());
    QTest::keyPress(window.get(), Qt::Key_5);
    const QImage pressed = Rgb(Key(keys::kDigit5)->Pixmap());
    EXPECT_NE(pressed, released);
    // The window system's auto-repeat: a release and a press, both marked.
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as a repeat. The window has to ignore the marked
        // release, or the key would flicker between its two pictures while it is held.
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, "5", true);
        QCoreApplication::sendEvent(window.get(), &repeatUp);
        EXPECT_EQ(Rgb(Key(keys::kDigit5)->Pixmap()), pressed) << "still held";
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5", true);
        QCoreApplication::sendEvent(window.get(), &repeat);
    }
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit5});
    QTest::keyRelease(window.get(), Qt::Key_5);
    EXPECT_EQ(Rgb(Key(keys::kDigit5)->Pixmap()), released);
    EXPECT_EQ(fake::Log().keys.size(), 1u);
    EXPECT_EQ(released, ReleasedPicture(keys::kDigit5));
}

TEST_F(PanelKeys, OnMulAndTanFromThePcKeyboard)
{
    // The code depends on the key alone in this map: C gives the same code with Shift, with Alt
    // and without modifiers. Ctrl is the exception, tested at the end.
    struct
    {
        int key, code;
        Qt::KeyboardModifiers modifiers;
    } const cases[] = {{Qt::Key_Escape, keys::kOn, Qt::NoModifier},
                       {Qt::Key_Asterisk, keys::kOn, Qt::ShiftModifier},
                       {Qt::Key_multiply, keys::kOn, Qt::NoModifier},
                       {Qt::Key_F8, keys::kMul, Qt::NoModifier},
                       {Qt::Key_Minus, keys::kTan, Qt::NoModifier},
                       {Qt::Key_C, keys::kCalc, Qt::ShiftModifier}, // upper case is the same key
                       {Qt::Key_C, keys::kCalc, Qt::AltModifier},
                       {Qt::Key_C, keys::kCalc, Qt::NoModifier}};
    // One case every 100 ms: the same key again sooner waits its turn.
    HostClock::UseVirtualClock();
    for (const auto& c : cases) {
        // The clock counts nanoseconds, so this is 100 ms. Three rows in a row press kOn and three
        // kCalc, and the window spaces out repeated presses of one key; without the step the later
        // ones would not be in the log yet.
        HostClock::AdvanceVirtual(100'000'000);
        fake::Log().keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        EXPECT_EQ(fake::Log().keys, std::vector<int>{c.code}) << std::hex << c.key;
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QCoreApplication::sendEvent(window.get(), &release);
    }
    // The PC's own Shift key is the calculator's SHIFT.
    HostClock::AdvanceVirtual(100'000'000);
    fake::Log().keys.clear();
    // QTest sends a press of Shift itself before the key when a modifier is given, so the window
    // sees two keys and the log holds two codes.
    QTest::keyClick(window.get(), Qt::Key_Asterisk, Qt::ShiftModifier);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kShift, keys::kOn}));
    // The clock is shared by the program and the fixture does not reset it, so the test goes back
    // to the host's clock itself.
    HostClock::UseHostClock();
    // Ctrl+C is the window's Copy result in this map too, no key.
    fake::Log().keys.clear();
    // Copy result asks the controller for the text as shown. It has to be set before the key
    // event, which is handled during sendEvent.
    fake::Log().shownResult = "42";
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(window.get(), &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "42");
    EXPECT_TRUE(fake::Log().keys.empty());
}

TEST_F(PanelKeys, UnmappedKeyIsOnlyLogged)
{
    // Keeps the pictures of all the keys beforehand, so that the end of the test can show that
    // none of them changed.
    std::vector<QImage> pictures;
    for (int id = 1; id <= kKeyCount; ++id)
        pictures.push_back(Rgb(Key(id)->Pixmap()));
    paneltest::DebugLog log;
    QTest::keyPress(window.get(), Qt::Key_Q);
    // The line is the key's number in decimal, 81 for Q. Comparing the whole list also shows that
    // nothing else was written.
    EXPECT_EQ(log.Lines(), QStringList{QString::number(int(Qt::Key_Q))});
    QTest::keyRelease(window.get(), Qt::Key_Q);
    EXPECT_EQ(log.Lines().size(), 1) << "nothing is logged on release";
    EXPECT_TRUE(fake::Log().keys.empty());
    for (int id = 1; id <= kKeyCount; ++id)
        ASSERT_EQ(Rgb(Key(id)->Pixmap()), pictures[id - 1]) << id;
}

TEST_F(PanelKeys, FocusedButtonPassesKeysToTheWindow)
{
    // The click moves the mouse path through the button first, and it sends a code of its own, so
    // the log is cleared before the keyboard part begins.
    QTest::mouseClick(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Key(keys::kDigit0)->setFocus();
    fake::Log().keys.clear();
    QSignalSpy clicked(Key(keys::kDigit0), &QAbstractButton::clicked);
    // Qt's buttons treat Space as a click when they have the focus. Here the button must pass the
    // key on to the window, where Space means AC; the spy proves that no click came as well.
    QTest::keyClick(Key(keys::kDigit0), Qt::Key_Space);
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kAC}) << "Space presses AC";
    EXPECT_EQ(clicked.count(), 0) << "the focused button is not clicked";
    QTest::keyClick(Key(keys::kDigit0), Qt::Key_7);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kAC, keys::kDigit7}));
}

TEST_F(PanelKeys, DraggingOffAndBackOnPressesAgain)
{
    ImageButton* key = Key(keys::kDot);
    const QImage released = Rgb(key->Pixmap());
    QTest::mousePress(key, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    const QImage pressed = Rgb(key->Pixmap());
    // Sends a move with the left button held, in the button's own coordinates. The global position
    // is computed to match, so code that uses either of the two sees the same place.
    auto moveTo = [&](QPoint where) {
        QMouseEvent move(QEvent::MouseMove, where, key->mapToGlobal(where), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(key, &move);
    };
    moveTo(QPoint(-20, -20));
    EXPECT_EQ(Rgb(key->Pixmap()), released);
    moveTo(QPoint(4, 4));
    EXPECT_EQ(Rgb(key->Pixmap()), pressed);
    // Coming back onto the key counts as a new press, so the code is in the log twice although the
    // mouse button went down once.
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kDot, keys::kDot}));
    QTest::mouseRelease(key, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(Rgb(key->Pixmap()), released);
    // Other mouse buttons do nothing.
    QTest::mouseClick(key, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(fake::Log().keys.size(), 2u);
}

TEST_F(PanelKeys, ResizeGivesEveryKeyItsReleasedPictureAtTheNewScale)
{
    // A key held during the resize has its picture replaced along with the others. It is expected
    // in the released state too, so the loop needs no exception for it.
    QTest::keyPress(window.get(), Qt::Key_0); // held through the resize
    window->resize(window->width(), 1500);
    // The pictures follow the height, so waiting for the scaled height is enough; the width may
    // still be on its way to its own value.
    ASSERT_TRUE(WaitFor([&] { return window->ScaledHeight() == 1500; }));
    for (int id = 1; id <= kKeyCount; ++id)
        ASSERT_EQ(Rgb(Key(id)->Pixmap()), ReleasedPicture(id)) << id;
    QTest::keyRelease(window.get(), Qt::Key_0);
}

TEST_F(PanelKeys, ButtonPaintsItsPictureAndNothingElse)
{
    // A button of its own, without a place in the key table, so that what it paints depends on the
    // given picture alone. As a local object it is destroyed, and taken from its parent, before
    // the window goes.
    ImageButton button(window.get());
    EXPECT_TRUE(button.Pixmap().isNull());
    QPixmap picture(10, 6);
    picture.fill(Qt::red);
    button.SetPixmap(picture);
    EXPECT_EQ(button.sizeHint(), QSize(10, 6));
    button.setGeometry(0, 0, 10, 6);
    EXPECT_EQ(Rgb(button.grab()), Rgb(picture));
}

// About box ------------------------------------------------------------------

using PanelAbout = PanelWindow;

// Holds what was seen of the about box while it was open, because the box no longer exists when
// the test compares. The defaults are the opposite of what is expected of shown, windowEnabled and
// dialogEnabled, so a box that did not appear cannot pass for a good one.
struct tAboutSeen
{
    bool shown = false;
    bool windowEnabled = true;
    bool dialogEnabled = false;
    QSize size;
    QPoint pos;
    QRect button, label, icon;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    QString title, text;
    bool picture = false;
};

// Opens the about box with `open`, looks at it once it shows, then closes it
// with `close`.
tAboutSeen OpenAbout(MainWindow* window, const std::function<void()>& open,
                     const std::function<void(aboutDialog*)>& close)
{
    tAboutSeen seen;
    // Opening the box blocks in the dialog's own event loop, so the look at it is scheduled
    // beforehand and runs inside that loop. Capturing by reference works because the locals are
    // alive as long as open has not returned.
    QTimer::singleShot(0, window, [&] {
        auto* dialog = window->findChild<aboutDialog*>();
        if (!dialog)
            return;
        // Waits until the box is on the screen; its place and size are settled then.
        seen.shown = QTest::qWaitForWindowExposed(dialog) && dialog->isVisible();
        seen.windowEnabled = window->isEnabled();
        seen.dialogEnabled = dialog->isEnabled();
        seen.size = dialog->size();
        seen.pos = dialog->pos();
        seen.flags = dialog->windowFlags();
        seen.modality = dialog->windowModality();
        seen.title = dialog->windowTitle();
        auto* button = dialog->findChild<QPushButton*>("pushButton");
        auto* label = dialog->findChild<QLabel*>("label");
        auto* icon = dialog->findChild<QLabel*>("icon_name");
        // A missing part gives an empty rectangle instead of a crash, so the comparison in the
        // test reports what is wrong.
        seen.button = button ? button->geometry() : QRect();
        seen.label = label ? label->geometry() : QRect();
        seen.text = label ? label->text() : QString();
        seen.icon = icon ? icon->geometry() : QRect();
        seen.picture = icon && !icon->pixmap(Qt::ReturnByValue).isNull();
        // Closes the box in the way the test asks for. The fallback after it belongs to the dialog
        // and disappears with it, so it has no effect on a box that closed properly.
        close(dialog);
        // Never leave the test hanging in the dialog's event loop.
        QTimer::singleShot(500, dialog, &QDialog::reject);
    });
    open();
    return seen;
}

TEST_F(PanelAbout, TheMenuOpensTheBoxAtTheWindowWithTheWindowDisabled)
{
    const int paintsBefore = fake::Log().paints;
    const tAboutSeen seen = OpenAbout(
        window.get(), [&] { window->ContextMenu()->findChild<QAction*>("about")->trigger(); },
        [](aboutDialog* dialog) {
            // Reports a change while the box is open. The box's event loop must keep the window's
            // drawing going, which the paint count at the end confirms.
            fake::Log().displayChanged(); // the LCD is still drawn meanwhile
            QTest::qWait(50);
            QTest::mouseClick(dialog->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        });
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_TRUE(seen.dialogEnabled);
    EXPECT_EQ(seen.size, QSize(306, 66));
    EXPECT_EQ(seen.pos, window->pos());
    EXPECT_EQ(seen.button, QRect(250, 30, 51, 21));
    // QRect counts the right edge as the last pixel inside: 250 + 51 - 1 is 300, within the box's
    // width of 306.
    EXPECT_EQ(seen.button.right(), 300);
    EXPECT_EQ(seen.label, QRect(50, 0, 211, 51));
    EXPECT_EQ(seen.icon, QRect(20, 10, 20, 38));
    EXPECT_TRUE(seen.text.contains("KV-9 Ultra"));
    EXPECT_EQ(seen.title, "About KV-9 Ultra Emulator");
    EXPECT_FALSE(seen.flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(seen.flags & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_NE(seen.modality, Qt::NonModal) << "exec() makes it modal";
    EXPECT_EQ(seen.picture, !Faceplate().isNull());
    EXPECT_GT(fake::Log().paints, paintsBefore);

    // The window was disabled while the box was open. It has to be enabled again and the dialog
    // object gone, or each opening would leave another child behind.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->findChild<aboutDialog*>(), nullptr);
    EXPECT_TRUE(fake::Log().keys.empty());
    // The window takes keys again.
    QTest::keyClick(window.get(), Qt::Key_3);
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit3});
}

TEST_F(PanelAbout, ClosingByTheTitleBarReenablesTooAndTheBoxFollowsTheWindowWidth)
{
    // At the faceplate's own size the ratio is 1 and the scaled width 929, so the box has to be
    // 929 wide and still 66 high.
    window->resize(929, 2039);
    ASSERT_TRUE(WaitFor([&] { return window->ScaledWidth() == 929; }));
    const tAboutSeen seen = OpenAbout(
        window.get(), [&] { QMetaObject::invokeMethod(window.get(), "aboutDlg"); },
        [](aboutDialog* dialog) { dialog->close(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.size, QSize(929, 66));
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(PanelAbout, TheBoxCannotBeResized)
{
    // Constructed without being executed, so it is not modal yet; in the earlier test it was exec
    // that made it so.
    aboutDialog dialog(window.get());
    dialog.setFixedSize(306, 66);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.objectName(), "aboutDialog");
    EXPECT_EQ(dialog.locale().country(), QLocale::UnitedStates);
    EXPECT_EQ(dialog.font().family(), "Arial");
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_FALSE(dialog.isModal());
}

// A native event of this desktop is not a Windows message: it never opens
// the box, whatever its bytes look like.
TEST_F(PanelAbout, ForeignNativeEventsAreNotReadAsWindowsMessages)
{
    // nativeEvent cannot be called from outside MainWindow. The using declaration makes the name
    // reachable, while the pointer taken below still has the type of a MainWindow member and can
    // be applied to the fixture's window without any cast.
    struct Probe : MainWindow
    {
        using MainWindow::nativeEvent;
    };
    // Bytes that would read as WM_SYSCOMMAND / SC_MOUSEMENU if taken for a
    // Windows MSG on a 64-bit build.
    uint64_t bytes[8] = {0, 0x0112, 0xF090, 0, 0, 0, 0, 0};
    // An arbitrary value that must still be there afterwards, as an event that is not handled may
    // not touch the result.
    long result = 12345;
    paneltest::DebugLog log;
    const auto nativeEvent = &Probe::nativeEvent;
    // One of the names is the type Windows uses for its messages; on this desktop it has to be
    // turned down as well, along with a type without a name.
    for (const char* type : {"xcb_generic_event_t", "windows_dispatcher_MSG", ""})
        EXPECT_FALSE((window.get()->*nativeEvent)(QByteArray(type), bytes, &result)) << type;
    EXPECT_EQ(result, 12345);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(window->isEnabled());
}

// Key maps ---------------------------------------------------------------------

// A PC key as the window system sends it: its Qt key, the modifiers held,
// and the key's scan code, which stays the same whatever the modifiers.
struct tPcKeyEvent
{
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
};

// Also passes the Qt key as the native virtual key and leaves the text empty, so the window has to
// recognise the key from its code. Tests that need the typed character build their events
// themselves.
void SendKey(QWidget* window, QEvent::Type type, const tPcKeyEvent& pc, bool autoRepeat = false)
{
    QKeyEvent event(type, pc.key, pc.modifiers, pc.scanCode, pc.key, 0, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &event);
}

// Press and release carry the same scan code, which is what ties the two together for the window.
void ClickPcKey(QWidget* window, const tPcKeyEvent& pc)
{
    SendKey(window, QEvent::KeyPress, pc);
    SendKey(window, QEvent::KeyRelease, pc);
}

using PanelKeyMaps = PanelWindow;

// A new user types in the PC map; the Classic map is the window's first
// mapping table.
TEST_F(PanelKeyMaps, PcIsTheDefaultAndClassicIsTheMappingTable)
{
    EXPECT_EQ(window->KeyMap(), keymap::Layout::PC);
    for (const keymap::tPcKey& key : keymap::Table(keymap::Layout::Classic))
        EXPECT_EQ(MainWindow::GetKeyBtnId(key.qtKey), key.code) << key.label;
    // Forty entries, the same number as the pairs written out in the mapping test above. The loop
    // before this line checks that GetKeyBtnId and the table give the same answers.
    EXPECT_EQ(keymap::Table(keymap::Layout::Classic).count, 40);
}

TEST_F(PanelKeyMaps, PcMapTypesAsOnAPc)
{
    window->SetKeyMap(keymap::Layout::PC);
    using namespace keys;
    // Rows hold the modifiers a real keyboard reports with the character, such as Shift for the
    // parentheses, since the window must not take them for a reason to ignore the key.
    struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    } const cases[] = {
        {Qt::Key_0, Qt::NoModifier, kDigit0},
        {Qt::Key_5, Qt::KeypadModifier, kDigit5},
        {Qt::Key_9, Qt::NoModifier, kDigit9},
        {Qt::Key_Period, Qt::NoModifier, kDot},
        {Qt::Key_Comma, Qt::KeypadModifier, kDot}, // the keypad's separator
        {Qt::Key_Plus, Qt::ShiftModifier, kAdd},
        {Qt::Key_Minus, Qt::NoModifier, kSub},
        {Qt::Key_Asterisk, Qt::ShiftModifier, kMul},
        {Qt::Key_Asterisk, Qt::KeypadModifier, kMul},
        {Qt::Key_Slash, Qt::NoModifier, kDiv},
        {Qt::Key_AsciiCircum, Qt::ShiftModifier, kPowXY},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, kLPar},
        {Qt::Key_ParenRight, Qt::ShiftModifier, kRPar},
        {Qt::Key_Return, Qt::NoModifier, kEqu},
        {Qt::Key_Enter, Qt::KeypadModifier, kEqu},
        {Qt::Key_Equal, Qt::NoModifier, kEqu},
        {Qt::Key_Backspace, Qt::NoModifier, kDel},
        {Qt::Key_Delete, Qt::NoModifier, kDel},
        {Qt::Key_Escape, Qt::NoModifier, kAC},
        {Qt::Key_Left, Qt::NoModifier, kLeft},
        {Qt::Key_Right, Qt::NoModifier, kRight},
        {Qt::Key_Up, Qt::NoModifier, kUp},
        {Qt::Key_Down, Qt::NoModifier, kDown},
        {Qt::Key_G, Qt::NoModifier, kLogXY},
        {Qt::Key_V, Qt::NoModifier, kSqrt},
        {Qt::Key_Q, Qt::NoModifier, kPowX2},
        {Qt::Key_I, Qt::NoModifier, kInv},
        {Qt::Key_N, Qt::NoModifier, kNeg},
        {Qt::Key_M, Qt::NoModifier, kMPlus},
        {Qt::Key_H, Qt::NoModifier, kShift},
        {Qt::Key_Alt, Qt::AltModifier, kAlpha},
        {Qt::Key_Home, Qt::NoModifier, kOn},
        {Qt::Key_Apostrophe, Qt::NoModifier, kDMS},
        {Qt::Key_X, Qt::NoModifier, kVarX},
        // Letters that start no name act at once; those that do wait (below).
        {Qt::Key_F, Qt::NoModifier, kFrac},
        {Qt::Key_U, Qt::NoModifier, kSum},
    };
    quint32 scanCode = 10;
    HostClock::UseVirtualClock(); // one case every 100 ms
    for (const auto& c : cases) {
        HostClock::AdvanceVirtual(100'000'000);
        fake::Log().keys.clear();
        // A new scan code for each row makes it a different physical key, so no row can be taken
        // for the repeat of an earlier one.
        ClickPcKey(window.get(), {c.key, c.modifiers, ++scanCode});
        EXPECT_EQ(fake::Log().keys, std::vector<int>{c.code}) << std::hex << c.key;
    }
    HostClock::UseHostClock();
    // The PC's Shift types the shifted characters and presses nothing; a
    // letter with Ctrl is a shortcut, not a key.
    for (const tPcKeyEvent& none : {tPcKeyEvent{Qt::Key_Shift, Qt::ShiftModifier, 50},
                                    tPcKeyEvent{Qt::Key_Q, Qt::ControlModifier, 39},
                                    tPcKeyEvent{Qt::Key_Space, Qt::NoModifier, 65}}) {
        fake::Log().keys.clear();
        ClickPcKey(window.get(), none);
        EXPECT_TRUE(fake::Log().keys.empty()) << std::hex << none.key;
    }
    // Every key the PC map lists is one the calculator has, and no PC key
    // presses two of them.
    std::set<int> qtKeys;
    // A set refuses a value it already holds, so the insert fails at the second entry with the
    // same Qt key. kOn is allowed separately, because IsMatrixKey is not what admits it.
    for (const keymap::tPcKey& key : keymap::Table(keymap::Layout::PC)) {
        EXPECT_TRUE(keys::IsMatrixKey(key.code) || key.code == kOn) << key.label;
        EXPECT_TRUE(qtKeys.insert(key.qtKey).second) << key.label;
    }
}

// Letters typed in a row are gathered until they form a name, shown below
// the LCD meanwhile; a character that shows they form none types the first
// letter's own key, as before names. Backspace takes a letter back, Escape
// all of them; Enter and the other keys of the table type what waits first.
TEST_F(PanelKeyMaps, LettersAreGatheredIntoNames)
{
    using namespace keys;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    struct tTyped
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    // A row gives the keys typed, the codes expected in the log and the letters that should still
    // be waiting. In the row for sin with a parenthesis one code comes out, because the SIN key
    // types the parenthesis too; in the row for s and 3 the single letter falls back to its own
    // key.
    struct
    {
        std::vector<tTyped> typed;
        std::vector<int> codes;
        const char* pending;
    } const cases[] = {
        {{{Qt::Key_S, none}, {Qt::Key_I, none}, {Qt::Key_N, none}}, {}, "sin"},
        {{{Qt::Key_S, none}, {Qt::Key_I, none}, {Qt::Key_N, none}, {Qt::Key_ParenLeft, shift}},
         {kSin},
         ""},
        {{{Qt::Key_S, none},
          {Qt::Key_Q, none},
          {Qt::Key_R, none},
          {Qt::Key_T, none},
          {Qt::Key_ParenLeft, shift},
          {Qt::Key_2, none}},
         {kSqrt, kDigit2},
         ""},
        {{{Qt::Key_S, none}, {Qt::Key_3, none}}, {kSin, kDigit3}, ""},
        {{{Qt::Key_L, none}, {Qt::Key_N, none}}, {}, "ln"},
        {{{Qt::Key_C, none}, {Qt::Key_Return, none}}, {kCos, kEqu}, ""},
        {{{Qt::Key_T, none}, {Qt::Key_Escape, none}}, {}, ""},
        {{{Qt::Key_L, none}, {Qt::Key_O, none}, {Qt::Key_Backspace, none}}, {}, "l"},
        {{{Qt::Key_L, none}, {Qt::Key_Backspace, none}, {Qt::Key_Backspace, none}}, {kDel}, ""},
        {{{Qt::Key_A, shift}, {Qt::Key_Plus, shift}}, {kAlpha, kNeg, kAdd}, ""},
        {{{Qt::Key_A, none}, {Qt::Key_N, none}, {Qt::Key_S, none}}, {kAns}, ""},
        {{{Qt::Key_A, none}, {Qt::Key_Minus, none}}, {kAns, kSub}, ""},
        {{{Qt::Key_1, none}, {Qt::Key_E, none}, {Qt::Key_Minus, none}, {Qt::Key_5, none}},
         {kDigit1, kX10, kNeg, kDigit5},
         ""},
        {{{Qt::Key_E, none}, {Qt::Key_Plus, shift}}, {kShift, kDMS, kAdd}, ""},
        {{{Qt::Key_R, none}, {Qt::Key_M, none}}, {kRCL, kMPlus}, ""},
        {{{Qt::Key_P, none}, {Qt::Key_I, none}}, {kShift, kX10}, ""},
        {{{Qt::Key_X, shift}}, {kAlpha, kRPar}, ""},
    };
    window->SetKeyMap(keymap::Layout::PC);
    auto* pending = window->findChild<QLabel*>("pendingName");
    ASSERT_NE(pending, nullptr);
    for (const auto& c : cases) {
        // Text for the failure messages, as the rows have no names of their own.
        std::string typed;
        for (const tTyped& t : c.typed)
            typed += QKeySequence(t.key).toString().toStdString() + " ";
        fake::Log().keys.clear();
        quint32 scanCode = 10;
        for (const tTyped& t : c.typed) {
            // The window system's text for the key, as a real key event has.
            QString text;
            // Return comes with a carriage return as its text. For letters the Qt key is the
            // upper-case character, so without Shift it is turned to lower case, as a keyboard
            // would send it.
            if (t.key == Qt::Key_Return)
                text = "\r";
            else if (keymap::IsTextKey(t.key))
                text = t.modifiers & Qt::ShiftModifier ? QString(QChar(t.key))
                                                       : QString(QChar(t.key)).toLower();
            QKeyEvent press(QEvent::KeyPress, t.key, t.modifiers, ++scanCode, t.key, 0, text);
            QCoreApplication::sendEvent(window.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, t.key, t.modifiers, scanCode, t.key, 0, text);
            QCoreApplication::sendEvent(window.get(), &release);
        }
        // Keys may reach the controller a little later than they are typed, so the test waits for
        // the expected number. The exact comparison afterwards still notices a wrong code or one
        // too many.
        ASSERT_TRUE(WaitFor([&] { return fake::Log().keys.size() >= c.codes.size(); })) << typed;
        EXPECT_EQ(fake::Log().keys, c.codes) << typed;
        EXPECT_EQ(pending->text().toStdString(), c.pending) << typed;
        // The label is shown exactly while it has letters to show, so it does not cover anything
        // once the name is typed or dropped.
        EXPECT_EQ(pending->isVisible(), *c.pending != 0) << typed;
        // Every key is drawn released again.
        for (int code : c.codes)
            EXPECT_EQ(Rgb(Key(code)->Pixmap()), ReleasedPicture(code)) << typed << code;
        // Drops a name that is still waiting, so the next row starts with nothing gathered. Where
        // nothing waits, Escape presses AC instead; that code is removed when the next row clears
        // the log.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &escape);
        QTest::qWait(200);
    }
}

TEST_F(PanelKeyMaps, TypingAnExpressionInThePcMap)
{
    window->SetKeyMap(keymap::Layout::PC);
    // 12*(3+4)= on a US layout: the shifted characters come with Shift held.
    const tPcKeyEvent shift{Qt::Key_Shift, Qt::NoModifier, 50};
    // Shift by itself is no key in this map. Its press and release come first, and the expected
    // list has no code for them.
    SendKey(window.get(), QEvent::KeyPress, shift);
    SendKey(window.get(), QEvent::KeyRelease, shift);
    ClickPcKey(window.get(), {Qt::Key_1, Qt::NoModifier, 10});
    ClickPcKey(window.get(), {Qt::Key_2, Qt::NoModifier, 11});
    ClickPcKey(window.get(), {Qt::Key_Asterisk, Qt::ShiftModifier, 17});
    ClickPcKey(window.get(), {Qt::Key_ParenLeft, Qt::ShiftModifier, 18});
    ClickPcKey(window.get(), {Qt::Key_3, Qt::NoModifier, 12});
    ClickPcKey(window.get(), {Qt::Key_Plus, Qt::ShiftModifier, 21});
    ClickPcKey(window.get(), {Qt::Key_4, Qt::NoModifier, 13});
    ClickPcKey(window.get(), {Qt::Key_ParenRight, Qt::ShiftModifier, 19});
    // Plus and Equal share scan code 21, as they sit on one key of that keyboard. The meaning
    // comes from the Qt key: kAdd with Shift earlier, kEqu here.
    ClickPcKey(window.get(), {Qt::Key_Equal, Qt::NoModifier, 21});
    using namespace keys;
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{kDigit1, kDigit2, kMul, kLPar, kDigit3, kAdd,
                                                  kDigit4, kRPar, kEqu}));
}

TEST_F(PanelKeyMaps, TheMapIsChosenInTheMenuAndRemembered)
{
    auto* pc = window->ContextMenu()->findChild<QAction*>("keyMapPC");
    ASSERT_NE(pc, nullptr);
    pc->trigger();
    EXPECT_EQ(window->KeyMap(), keymap::Layout::PC);
    window->close();
    // The new window is built before the old one is destroyed by the assignment, so the choice has
    // to be in the settings by the time close returns; saving it in the destructor would be too
    // late.
    window = std::make_unique<MainWindow>();
    EXPECT_EQ(window->KeyMap(), keymap::Layout::PC);
    // The menu shows the map in use.
    emit window->ContextMenu()->aboutToShow();
    EXPECT_TRUE(window->ContextMenu()->findChild<QAction*>("keyMapPC")->isChecked());
    EXPECT_FALSE(window->ContextMenu()->findChild<QAction*>("keyMapClassic")->isChecked());
    fake::Log().keys.clear();
    // Minus tells the maps apart: it is kSub in the PC map and kTan in the Classic one.
    QTest::keyClick(window.get(), Qt::Key_Minus);
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kSub});
}

// Pressing Shift, then 8 (which gives `*` while Shift is down), releasing
// Shift before 8: each release releases what its own press pressed.
TEST_F(PanelKeyMaps, ReleaseReleasesWhatThePressPressedWhateverTheModifiers)
{
    window->SetKeyMap(keymap::Layout::Classic);
    const QImage releasedOn = Rgb(Key(keys::kOn)->Pixmap());
    const QImage releasedShift = Rgb(Key(keys::kShift)->Pixmap());
    const QImage releasedEight = Rgb(Key(keys::kDigit8)->Pixmap());
    const tPcKeyEvent shiftDown{Qt::Key_Shift, Qt::NoModifier, 50};
    const tPcKeyEvent shiftUp{Qt::Key_Shift, Qt::ShiftModifier, 50};
    SendKey(window.get(), QEvent::KeyPress, shiftDown);
    // The same physical key gives an asterisk while Shift is down. In the Classic map that is kOn,
    // so ON is drawn pressed and not 8.
    SendKey(window.get(), QEvent::KeyPress, {Qt::Key_Asterisk, Qt::ShiftModifier, 17});
    EXPECT_NE(Rgb(Key(keys::kOn)->Pixmap()), releasedOn);
    SendKey(window.get(), QEvent::KeyRelease, shiftUp);
    EXPECT_EQ(Rgb(Key(keys::kShift)->Pixmap()), releasedShift);
    EXPECT_NE(Rgb(Key(keys::kOn)->Pixmap()), releasedOn) << "8 is still down";
    // The event now says 8, but scan code 17 is the one that pressed kOn. The window has to
    // release what it remembers for that scan code; looking the key up again would leave ON drawn
    // as pressed.
    SendKey(window.get(), QEvent::KeyRelease, {Qt::Key_8, Qt::NoModifier, 17});
    EXPECT_EQ(Rgb(Key(keys::kOn)->Pixmap()), releasedOn);
    EXPECT_EQ(Rgb(Key(keys::kDigit8)->Pixmap()), releasedEight);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kShift, keys::kOn}));

    // The same in the PC map: `*` is ×, and Shift is no key.
    window->SetKeyMap(keymap::Layout::PC);
    fake::Log().keys.clear();
    const QImage releasedMul = Rgb(Key(keys::kMul)->Pixmap());
    SendKey(window.get(), QEvent::KeyPress, shiftDown);
    SendKey(window.get(), QEvent::KeyPress, {Qt::Key_Asterisk, Qt::ShiftModifier, 17});
    SendKey(window.get(), QEvent::KeyRelease, shiftUp);
    SendKey(window.get(), QEvent::KeyRelease, {Qt::Key_8, Qt::NoModifier, 17});
    EXPECT_EQ(Rgb(Key(keys::kMul)->Pixmap()), releasedMul);
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kMul});
}

TEST_F(PanelKeyMaps, OnlyTheCursorPadRepeatsWhenHeld)
{
    // Whether a key repeats depends on the calculator key it presses and not on the PC key: F
    // repeats in the Classic map because it gives kUp, while the PC's Left gives kVarX there and
    // does not.
    struct
    {
        keymap::Layout layout;
        int key;
        int code;
        bool repeats;
    } const cases[] = {
        {keymap::Layout::PC, Qt::Key_Right, keys::kRight, true},
        {keymap::Layout::PC, Qt::Key_Left, keys::kLeft, true},
        {keymap::Layout::PC, Qt::Key_Up, keys::kUp, true},
        {keymap::Layout::PC, Qt::Key_Down, keys::kDown, true},
        {keymap::Layout::PC, Qt::Key_Backspace, keys::kDel, false},
        {keymap::Layout::PC, Qt::Key_7, keys::kDigit7, false},
        {keymap::Layout::Classic, Qt::Key_Right, keys::kRight, true},
        {keymap::Layout::Classic, Qt::Key_F, keys::kUp, true},
        {keymap::Layout::Classic, Qt::Key_Left, keys::kVarX, false},
        {keymap::Layout::Classic, Qt::Key_Up, keys::kInv, false},
    };
    HostClock::UseVirtualClock();
    for (const auto& c : cases) {
        window->SetKeyMap(c.layout);
        fake::Log().keys.clear();
        const tPcKeyEvent pc{c.key, Qt::NoModifier, 40};
        SendKey(window.get(), QEvent::KeyPress, pc);
        // Repeats every 100 ms, the time of a click and its pause.
        for (int i = 0; i < 4; ++i) {
            HostClock::AdvanceVirtual(100'000'000);
            // Marked as repeats, in the order the window system sends them: a release and then a
            // press, both for a key that is still down.
            SendKey(window.get(), QEvent::KeyRelease, pc, true);
            SendKey(window.get(), QEvent::KeyPress, pc, true);
        }
        SendKey(window.get(), QEvent::KeyRelease, pc);
        // A repeating key is logged five times, for the first press and four repeats; the others
        // once. The unmarked release before this line sends nothing.
        EXPECT_EQ(fake::Log().keys, std::vector<int>(c.repeats ? 5 : 1, c.code))
            << keymap::Name(c.layout).toStdString() << " " << std::hex << c.key;
        EXPECT_EQ(Rgb(Key(c.code)->Pixmap()), ReleasedPicture(c.code));
    }
    HostClock::UseHostClock();
}

// A fast auto-repeat (every 30 ms) builds no queue: a repeat counts only
// once the controller has played the click before it (it keeps the key up
// long enough between two).
TEST_F(PanelKeyMaps, AFastRepeatOfTheCursorPadBuildsNoQueue)
{
    HostClock::UseVirtualClock();
    window->SetKeyMap(keymap::Layout::PC);
    const tPcKeyEvent right{Qt::Key_Right, Qt::NoModifier, 114};
    SendKey(window.get(), QEvent::KeyPress, right);
    fake::Log().keysPending = true; // the first click is still held
    auto repeat = [&] {
        HostClock::AdvanceVirtual(30'000'000);
        SendKey(window.get(), QEvent::KeyRelease, right, true);
        SendKey(window.get(), QEvent::KeyPress, right, true);
    };
    // Ten repeats of 30 ms are dropped, not stored: when the pending click ends, the next repeat
    // adds one code and not eleven.
    for (int i = 0; i < 10; ++i)
        repeat(); // 300 ms, all while a click is pending
    EXPECT_EQ(fake::Log().keys.size(), 1u);
    fake::Log().keysPending = false;
    repeat(); // the click has been played: the repeat counts
    EXPECT_EQ(fake::Log().keys.size(), 2u);
    fake::Log().keysPending = true; // and is held in its turn
    repeat();
    repeat();
    EXPECT_EQ(fake::Log().keys.size(), 2u);
    fake::Log().keysPending = false;
    repeat();
    // Three in all: the first press and the two repeats that came while nothing was pending.
    EXPECT_EQ(fake::Log().keys, std::vector<int>(3, keys::kRight));
    SendKey(window.get(), QEvent::KeyRelease, right);
    HostClock::UseHostClock();
}

TEST_F(PanelKeyMaps, ABurstOfTwentyKeysArrivesInOrder)
{
    window->SetKeyMap(keymap::Layout::PC);
    const QString typed = "12345678901234567890";
    std::vector<int> expected;
    quint32 scanCode = 100;
    for (QChar c : typed) {
        const int digit = c.digitValue();
        // Adding the digit relies on the digit codes following one another from kDigit0 to
        // kDigit9, as Qt's own do from Key_0.
        ClickPcKey(window.get(), {Qt::Key_0 + digit, Qt::NoModifier, ++scanCode});
        expected.push_back(keys::kDigit0 + digit);
    }
    EXPECT_EQ(fake::Log().keys, expected);
    // The burst did not stop the window: the LCD is still drawn.
    const int paints = fake::Log().paints;
    fake::Log().displayChanged();
    ASSERT_TRUE(WaitFor([&] { return fake::Log().paints > paints; }));
}

// "100" typed faster than the firmware can see a key go up: every click
// reaches the controller at once, in order (its click queue keeps the key
// up between the two 0s), and each key is shown released after its release.
TEST_F(PanelKeyMaps, TheSameKeyTwiceInARowIsTypedTwice)
{
    // The two presses of 0 have the same scan code and no pause between them. The release in
    // between is what makes the second a press of its own.
    window->SetKeyMap(keymap::Layout::PC);
    ClickPcKey(window.get(), {Qt::Key_1, Qt::NoModifier, 10});
    ClickPcKey(window.get(), {Qt::Key_0, Qt::NoModifier, 19});
    ClickPcKey(window.get(), {Qt::Key_0, Qt::NoModifier, 19});
    ClickPcKey(window.get(), {Qt::Key_Plus, Qt::ShiftModifier, 21});
    using namespace keys;
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{kDigit1, kDigit0, kDigit0, kAdd}));
    for (int code : {kDigit0, kAdd})
        EXPECT_EQ(Rgb(Key(code)->Pixmap()), ReleasedPicture(code)) << code;
}

TEST_F(PanelKeyMaps, KeysHeldWhenTheWindowLosesTheKeyboardAreShownReleased)
{
    // A second window is needed to take the keyboard away from the first.
    QWidget other;
    other.show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SendKey(window.get(), QEvent::KeyPress, {Qt::Key_3, Qt::NoModifier, 12});
    EXPECT_NE(Rgb(Key(keys::kDigit3)->Pixmap()), ReleasedPicture(keys::kDigit3));
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !window->isActiveWindow(); }));
    // No release event was sent for the 3: the window system would give it to the other window.
    // Losing the activation has to be enough to draw the key released.
    EXPECT_EQ(Rgb(Key(keys::kDigit3)->Pixmap()), ReleasedPicture(keys::kDigit3));
}

TEST_F(PanelKeyMaps, TooltipsNameTheFunctionsAndThePcKeysOfTheMap)
{
    window->SetKeyMap(keymap::Layout::Classic);
    // Both characters are listed because both PC keys press kAdd in this map. In the PC map Equal
    // moves to kEqu, so it has to leave this tooltip and appear in the other.
    EXPECT_TRUE(Key(keys::kAdd)->toolTip().contains("PC key: +, ="));
    EXPECT_TRUE(Key(keys::kMPlus)->toolTip().contains("M+"));
    EXPECT_TRUE(Key(keys::kMPlus)->toolTip().contains("No PC key"));
    EXPECT_TRUE(Key(keys::kOn)->toolTip().contains("PC key: *, \u00d7, Esc"));
    window->SetKeyMap(keymap::Layout::PC);
    EXPECT_TRUE(Key(keys::kAdd)->toolTip().contains("PC key: +"));
    EXPECT_FALSE(Key(keys::kAdd)->toolTip().contains("="));
    EXPECT_TRUE(Key(keys::kMPlus)->toolTip().contains("PC key: M"));
    EXPECT_TRUE(Key(keys::kEqu)->toolTip().contains("PC key: Return, Enter, ="));
    for (int id = 1; id <= kKeyCount; ++id) {
        // The first line names the key's functions and may not be empty; the PC key or its absence
        // is mentioned further down.
        EXPECT_FALSE(Key(id)->toolTip().split('\n').first().isEmpty()) << id;
        EXPECT_TRUE(Key(id)->toolTip().contains("PC key")) << id;
    }
}

// Context menu ---------------------------------------------------------------

// Answers the next message box with `button` and gives its text.
class MessageBoxAnswer
{
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        // A message box blocks the code that opened it, so it is answered from a timer that keeps
        // running in the box's own event loop. The object has to exist before the box is opened,
        // and the polling ends when it is destroyed.
        QObject::connect(&m_poll, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is read before the click, because the box may be gone afterwards. A box
            // without the wanted button is rejected, so the test does not hang in it.
            m_text = box->text();
            ++m_seen;
            box->button(button) ? box->button(button)->click() : box->reject();
        });
        m_poll.start(10);
    }
    const QString& Text() const { return m_text; }
    int Seen() const { return m_seen; }

private:
    QTimer m_poll;
    QString m_text;
    int m_seen = 0;
};

using PanelMenu = PanelWindow;

TEST_F(PanelMenu, RightClickAndTheMenuKeyOpenTheMenu)
{
    QStringList names;
    // Submenus are listed under the name of their menu and ordinary entries under their own, which
    // gives the whole menu in the order it is shown.
    for (QAction* action : window->ContextMenu()->actions())
        if (!action->isSeparator())
            names << (action->menu() ? action->menu()->objectName() : action->objectName());
    EXPECT_EQ(names, (QStringList{"copyScreen", "saveScreenshot", "copyResult", "copyFullPrecision",
                                  "paste", "keyMap", "zoom", "alwaysOnTop", "debugger", "saveState",
                                  "loadState", "resetMemory", "help", "about"}));
    // The stand-in controller has no debugger's side: those stay off, and
    // the window says so rather than opening anything.
    emit window->ContextMenu()->aboutToShow();
    for (const char* name : {"debugger", "saveState", "loadState"})
        EXPECT_FALSE(window->ContextMenu()->findChild<QAction*>(name)->isEnabled()) << name;
    // Saving and opening the debugger are also refused when called directly, not just greyed out
    // in the menu. SaveState has to give a reason.
    EXPECT_EQ(window->OpenDebugger(), nullptr);
    QString error;
    EXPECT_FALSE(window->SaveState(QStringLiteral("/nonexistent/x.kv9s"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A right click on a key reaches the window's menu and presses nothing.
    QContextMenuEvent click(QContextMenuEvent::Mouse, Key(keys::kDigit5)->rect().center(),
                            Key(keys::kDigit5)->mapToGlobal(Key(keys::kDigit5)->rect().center()));
    QCoreApplication::sendEvent(Key(keys::kDigit5), &click);
    ASSERT_TRUE(WaitFor([&] { return window->ContextMenu()->isVisible(); }));
    window->ContextMenu()->hide();
    EXPECT_TRUE(fake::Log().keys.empty());

    // The Menu key opens it over the LCD when let go, once, also where the
    // window system sends a context menu event of its own for the key
    // (before the key's press, as X11 does).
    const QRect lcd(window->mapToGlobal(Lcd()->geometry().topLeft()), Lcd()->size());
    // Reported at a place far from the LCD, so the position checked below shows that the window
    // chose the place itself.
    QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(300, 600),
                              window->mapToGlobal(QPoint(300, 600)));
    QCoreApplication::sendEvent(window.get(), &fromKey);
    QTest::keyPress(window.get(), Qt::Key_Menu);
    QTest::qWait(20);
    // The context menu event and the press have both arrived by now. Opening at either of them
    // would be too early, as the menu would take the key's release.
    EXPECT_FALSE(window->ContextMenu()->isVisible()) << "opened while the key is down";
    QTest::keyRelease(window.get(), Qt::Key_Menu);
    ASSERT_TRUE(WaitFor([&] { return window->ContextMenu()->isVisible(); }));
    const QPoint place = window->ContextMenu()->pos();
    EXPECT_TRUE(lcd.contains(place)) << place.x() << "," << place.y();
    // Time for a second opening to happen. The position being the same afterwards speaks for the
    // menu having opened once.
    QTest::qWait(20);
    EXPECT_EQ(window->ContextMenu()->pos(), place);
    window->ContextMenu()->hide();
    // A context menu event without the key (Shift+F10 on some desktops).
    QCoreApplication::sendEvent(window.get(), &fromKey);
    ASSERT_TRUE(WaitFor([&] { return window->ContextMenu()->isVisible(); }));
    EXPECT_EQ(window->ContextMenu()->pos(), place);
    window->ContextMenu()->hide();
    EXPECT_TRUE(fake::Log().keys.empty());
}

TEST_F(PanelMenu, CopyResultPutsTheResultOnTheClipboard)
{
    // As the display shows it, or with every digit the calculator keeps.
    QApplication::clipboard()->setText("before");
    // The two texts differ in length, so each menu entry can be seen to take its own one from the
    // controller.
    fake::Log().result = "5.105170185988091";
    fake::Log().shownResult = "5.105170186";
    window->ContextMenu()->findChild<QAction*>("copyResult")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "5.105170186");
    window->ContextMenu()->findChild<QAction*>("copyFullPrecision")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "5.105170185988091");

    // Another firmware: no result, the clipboard is left alone and the user
    // is told.
    fake::Log().result.clear();
    fake::Log().shownResult.clear();
    QApplication::clipboard()->setText("before");
    // Has to be there before the trigger, which does not return until the message box is answered.
    MessageBoxAnswer answer;
    window->ContextMenu()->findChild<QAction*>("copyResult")->trigger();
    EXPECT_EQ(answer.Seen(), 1);
    EXPECT_TRUE(answer.Text().contains("no result"));
    // The text put there beforehand is still on the clipboard, so a failed copy does not wipe what
    // the user had.
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(PanelMenu, PasteTypesTheTextAsClicks)
{
    // Ten characters give ten codes; the line break at the end, which copied text often has, types
    // nothing.
    QApplication::clipboard()->setText("100*(3+4)=\n");
    window->ContextMenu()->findChild<QAction*>("paste")->trigger();
    using namespace keys;
    // Handed to the controller at once, in order: its click queue plays them.
    const std::vector<int> typed{kDigit1, kDigit0, kDigit0, kMul,  kLPar,
                                 kDigit3, kAdd,    kDigit4, kRPar, kEqu};
    EXPECT_EQ(fake::Log().keys, typed);

    // A character that no key types: nothing is typed, the message names it.
    fake::Log().keys.clear();
    // The first two characters could be typed. They must not be, as half an expression on the
    // display would be worse than a refusal.
    QApplication::clipboard()->setText("2+q");
    MessageBoxAnswer answer;
    window->ContextMenu()->findChild<QAction*>("paste")->trigger();
    EXPECT_EQ(answer.Seen(), 1);
    EXPECT_TRUE(answer.Text().contains("\"q\"")) << answer.Text().toStdString();
    EXPECT_TRUE(fake::Log().keys.empty());

    // Ctrl+V pastes too, in either map.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (keymap::Layout layout : {keymap::Layout::PC, keymap::Layout::Classic}) {
        window->SetKeyMap(layout);
        fake::Log().keys.clear();
        QApplication::clipboard()->setText("7");
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return !fake::Log().keys.empty(); }));
        // Waits beyond the first code so that a second paste from the same key press, or the V
        // typed as a key, would show up in the comparison.
        QTest::qWait(200);
        EXPECT_EQ(fake::Log().keys, std::vector<int>{kDigit7})
            << keymap::Name(layout).toStdString();
    }
}

TEST_F(PanelMenu, ScreenshotsAreSavedAsPng)
{
    QTemporaryDir folder;
    // The full-size LCD picture has the display's size on the faceplate and does not depend on the
    // window. The other two follow the window's present size.
    struct
    {
        MainWindow::Shot shot;
        QSize size;
    } const cases[] = {{MainWindow::Shot::LcdFullSize, QSize(770, 312)},
                       {MainWindow::Shot::LcdAsShown, QSize(253, 103)},
                       {MainWindow::Shot::Window, QSize(306, 671)}};
    for (const auto& c : cases) {
        // The number of the shot is part of the name, so the files do not overwrite one another
        // and each check reads its own.
        const QString path = folder.filePath(QString("shot%1.png").arg(int(c.shot)));
        QString error;
        ASSERT_TRUE(window->SaveScreenshot(c.shot, path, &error)) << error.toStdString();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.read().size(), c.size);
    }
    // An unwritable place: a message, and no file.
    QString error;
    // The folder in the path does not exist and must not be created on the way.
    const QString nowhere = folder.filePath("missing/folder/shot.png");
    EXPECT_FALSE(window->SaveScreenshot(MainWindow::Shot::Window, nowhere, &error));
    EXPECT_TRUE(error.contains("shot.png"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // Copy screen: the LCD as shown, to the clipboard.
    window->CopyScreen();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(253, 103));
}

// A screenshot on every kind of target: written where the path leads, the
// target's kind unchanged; refused with a message that names the path.
TEST_F(PanelMenu, AScreenshotIsWrittenWhereItsPathLeads)
{
    QTemporaryDir folder;
    const QString reference = folder.filePath("reference.png");
    QString error;
    ASSERT_TRUE(window->SaveScreenshot(MainWindow::Shot::LcdFullSize, reference, &error));
    QFile file(reference);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of a plain save serve as the pattern. The display does not change during the test,
    // so the same picture written to another target has to give the same file.
    const QByteArray png = file.readAll();
    outputtargets::ExpectEveryTarget(
        "a screenshot", png,
        [&](const QString& path) {
            QString error;
            const bool saved = window->SaveScreenshot(MainWindow::Shot::LcdFullSize, path, &error);
            return outputtargets::WriteOutcome{saved, error};
        },
        [](const QString& path) { return QDir::toNativeSeparators(path); });
}

TEST_F(PanelMenu, ZoomSizesTheWindowToTheFaceplate)
{
    // At 300% the window is 2013 high, more than the usual test screen of 1024 lines offers, so a
    // larger area is set first.
    paneltest::UseScreenArea(QRect(0, 0, 2560, 2160));
    for (int percent : {100, 125, 150, 200, 250, 300}) {
        window->ContextMenu()->findChild<QAction*>(QString("zoom%1").arg(percent))->trigger();
        // Rounded from the start height: 250% is 1677.5 and becomes 1678. The width is then
        // derived from that height and not from 306, so it keeps the faceplate's proportions: 929
        // * 1678 / 2039 gives 765.
        const int height = int(671 * percent / 100.0 + 0.5);
        ASSERT_TRUE(WaitFor([&] { return window->height() == height; })) << percent;
        ASSERT_TRUE(WaitFor([&] { return window->width() == Scaled(929, height / 2039.0); }))
            << percent;
        EXPECT_EQ(window->ScaledHeight(), height);
        emit window->ContextMenu()->aboutToShow();
        EXPECT_TRUE(window->ContextMenu()
                        ->findChild<QAction*>(QString("zoom%1").arg(percent))
                        ->isChecked());
    }
    // The area is set for the whole program, not for one window, so the usual one is restored for
    // the tests that follow.
    paneltest::UseScreenArea(QRect(0, 0, 1280, 1024));
}

// The zoom entries are sizes of the start size 306 x 671; those whose
// window would not fit the screen's available area (with its title bar
// and frame: none here, offscreen) cannot be chosen. Screens of 1280 x 1024
// at display scales 1, 1.5 and 2 have 1280 x 1024, 853 x 682 and 640 x 512
// logical pixels.
TEST_F(PanelMenu, ZoomEntriesFitTheScreen)
{
    // The heights decide in these rows: 671, 839, 1007, 1342, 1678 and 2013 for the six entries.
    // An area of 1002 lines is 5 too few for 150%, and one of 512 does not even hold the start
    // size, so no entry is left.
    struct
    {
        QRect area;
        std::vector<int> enabled;
    } const cases[] = {
        {QRect(0, 0, 1280, 1024), {100, 125, 150}},
        {QRect(0, 0, 1280, 1002), {100, 125}}, // less a panel of 22
        {QRect(0, 0, 853, 682), {100}},
        {QRect(0, 0, 640, 512), {}},
        {QRect(0, 0, 1920, 1200), {100, 125, 150}},
        {QRect(0, 0, 2560, 1440), {100, 125, 150, 200}},
        {QRect(0, 0, 3840, 2160), {100, 125, 150, 200, 250, 300}},
    };
    for (const auto& c : cases) {
        paneltest::UseScreenArea(c.area);
        // The entries are enabled or disabled when the menu is about to open. Sending the signal
        // by hand does the same without showing it.
        emit window->ContextMenu()->aboutToShow();
        std::vector<int> enabled;
        for (int percent : MainWindow::kZoomPercents)
            if (window->ContextMenu()
                    ->findChild<QAction*>(QString("zoom%1").arg(percent))
                    ->isEnabled())
                enabled.push_back(percent);
        EXPECT_EQ(enabled, c.enabled) << c.area.height();
    }
    paneltest::UseScreenArea(QRect(0, 0, 1280, 1024));
}

// Ctrl+= and Ctrl+- step through the entries that fit, Ctrl+0 goes back
// to the start size.
TEST_F(PanelMenu, ZoomKeysStepThroughTheEntries)
{
    paneltest::UseScreenArea(QRect(0, 0, 1920, 1200));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The steps depend on one another, as the window keeps its size between rows. At the largest
    // size that fits and at the smallest, a further step changes nothing.
    struct
    {
        int key;
        int height;
    } const steps[] = {
        {Qt::Key_Equal, 839}, {Qt::Key_Equal, 1007}, {Qt::Key_Equal, 1007}, // 200% does not fit
        {Qt::Key_Minus, 839}, {Qt::Key_Minus, 671},  {Qt::Key_Minus, 671},
        {Qt::Key_Equal, 839}, {Qt::Key_0, 671},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window.get(), step.key, Qt::ControlModifier);
        EXPECT_TRUE(WaitFor([&] { return window->height() == step.height; }))
            << window->height() << " for " << step.height;
        EXPECT_EQ(window->width(), Scaled(929, step.height / 2039.0));
    }
    EXPECT_TRUE(fake::Log().keys.empty()) << "no calculator key";
    paneltest::UseScreenArea(QRect(0, 0, 1280, 1024));
}

// The first window fits the screen's available height at any display
// scale: made smaller, the faceplate's aspect kept, where 671 would not fit.
TEST(PanelFit, TheFirstWindowFitsTheScreen)
{
    // These tests use no fixture, because the window has to be built after the area is set. The
    // application must therefore be asked for here.
    paneltest::EnsureApplication();
    struct
    {
        QRect area;
        // In the last row a height of 352 gives a width of 160.4, rounded to 160, which just fits;
        // 353 would give 161. The title bar's 40 is taken off in the rows where the height
        // decides.
        int height; // the window's height
    } const cases[] = {
        {QRect(0, 0, 1280, 1024), 671},
        {QRect(0, 0, 853, 682), 642}, // 682 less the title bar's 40
        {QRect(0, 0, 640, 512), 472}, // 1280 x 1024 at display scale 2
        {QRect(0, 0, 160, 800), 352}, // narrow: the width decides
    };
    for (const auto& c : cases) {
        // A window leaves its place in the settings, and the next one would take that instead of
        // fitting itself to the screen.
        paneltest::ClearSettings();
        paneltest::UseScreenArea(c.area);
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.height(), c.height) << c.area.height();
        EXPECT_EQ(window.width(), Scaled(929, c.height / 2039.0)) << c.area.height();
        EXPECT_LE(window.width(), c.area.width());
        EXPECT_EQ(window.ScaledHeight(), c.height);
    }
    paneltest::UseScreenArea(QRect(0, 0, 1280, 1024));
}

TEST_F(PanelMenu, AlwaysOnTopAndResetMemory)
{
    QAction* onTop = window->ContextMenu()->findChild<QAction*>("alwaysOnTop");
    onTop->trigger();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so it has to be shown again by the code that sets
    // them.
    EXPECT_TRUE(window->isVisible());
    window->close();
    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint) << "remembered";
    window->ContextMenu()->findChild<QAction*>("alwaysOnTop")->trigger();
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);

    // Reset memory asks first; No keeps the memory.
    {
        // The inner block ends the life of this answerer before the next one starts. With both
        // polling, the question could get the wrong answer.
        MessageBoxAnswer no(QMessageBox::No);
        window->ContextMenu()->findChild<QAction*>("resetMemory")->trigger();
        EXPECT_EQ(no.Seen(), 1);
        EXPECT_EQ(fake::Log().memoryResets, 0);
    }
    MessageBoxAnswer yes(QMessageBox::Yes);
    window->ContextMenu()->findChild<QAction*>("resetMemory")->trigger();
    EXPECT_EQ(fake::Log().memoryResets, 1);
}

// Place and size -------------------------------------------------------------

TEST_F(PanelWindow, PlaceAndSizeAreRemembered)
{
    window->move(40, 30);
    // The width is set to match the height, 929 * 900 / 2039, so 410. A width that does not match
    // would be corrected and the remembered place would not be the one set here.
    window->resize(Scaled(929, 900 / 2039.0), 900);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 900; }));
    const QRect place = window->geometry();
    window->close();
    // The new window reads the settings while the closed one still exists, so close is what has to
    // save the place.
    window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->geometry(), place);
    EXPECT_EQ(window->ScaledHeight(), 900);
}

TEST_F(PanelWindow, TheWidthSnapsShortlyAfterAResizeWithoutAFrameDrag)
{
    // No frame events are sent, as with a resize by the window manager or a keyboard. There is no
    // release to wait for, so the window corrects its width by itself after a moment.
    window->resize(600, 1000);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 1000; }));
    ASSERT_TRUE(WaitFor([&] { return window->width() == 456; }));
    EXPECT_EQ(window->ScaledWidth(), 456);
    // Narrower than the faceplate: widened to it.
    window->resize(306, 1000);
    ASSERT_TRUE(WaitFor([&] { return window->width() == 456; }));
    EXPECT_EQ(window->height(), 1000);
}

// High DPI -------------------------------------------------------------------

// Run with QT_SCALE_FACTOR=2 (a ctest of its own); skipped at ratio 1.
// The full-size faceplate is let go a moment after the last scaling and
// decoded again for the next: the pictures at the new scale are as before.
TEST_F(PanelWindow, TheFaceplateIsScaledAgainAfterItWasLetGo)
{
    // The extra 200 ms make sure that the time for keeping the faceplate is over before the next
    // scaling needs it.
    QTest::qWait(MainWindow::kFaceplateKeepMs + 200);
    window->resize(Scaled(929, 900 / 2039.0), 900);
    ASSERT_TRUE(WaitFor([&] { return window->ScaledHeight() == 900; }));
    for (int id : {keys::kDigit0, keys::kSin, keys::kOn})
        EXPECT_EQ(Rgb(Key(id)->Pixmap()), ReleasedPicture(id)) << id;
}

TEST_F(PanelWindow, HighDpiDrawsAtTheDevicePixelRatio)
{
    const qreal dpr = window->devicePixelRatioF();
    if (dpr == 1.0)
        GTEST_SKIP() << "the screen's device pixel ratio is 1";
    const QPixmap faceplate = Faceplate();
    // On a screen of ratio 2 the start size covers 612 x 1342 device pixels. The faceplate is
    // scaled to that in one step, not to 306 x 671 and then enlarged.
    const QSize device(qRound(306 * dpr), qRound(671 * dpr));
    const QImage scaled =
        Rgb(faceplate.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QRect key = Key(keys::kDigit0)->geometry();
    // The key's logical place times the ratio: at 2, the rectangle 27, 619, 40, 32 becomes 54,
    // 1238, 80, 64.
    const QRect keyDevice(qRound(key.x() * dpr), qRound(key.y() * dpr), qRound(key.width() * dpr),
                          qRound(key.height() * dpr));
    EXPECT_EQ(Key(keys::kDigit0)->Pixmap().devicePixelRatio(), dpr);
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), scaled.copy(keyDevice));

    ASSERT_TRUE(WaitFor([&] { return !Lcd()->pixmap(Qt::ReturnByValue).isNull(); }));
    const QPixmap lcd = Lcd()->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(lcd.devicePixelRatio(), dpr);
    EXPECT_EQ(lcd.size(), CLcdPicture::ScaledSize(kStartRatio * dpr));

    QImage shown = Rgb(window->grab());
    ASSERT_EQ(shown.size(), device);
    shown.setDevicePixelRatio(1); // compared pixel for pixel
    QImage expected = scaled;
    const QRect lcdDevice(qRound(26 * dpr), qRound(123 * dpr), qRound(253 * dpr),
                          qRound(103 * dpr));
    // Both pictures count in device pixels by now, so one rectangle blanks the LCD in either. With
    // its ratio left at 2, the painter would have scaled the rectangle a second time for the
    // grabbed picture.
    for (QImage* image : {&shown, &expected})
        QPainter(image).fillRect(lcdDevice, Qt::black);
    EXPECT_TRUE(shown == expected);
}

// Help and accessibility ------------------------------------------------------

using PanelHelp = PanelWindow;

// F1 opens the help window, made from the same tables as the tooltips: the
// names typed, every key's functions and PC key, the shortcuts.
TEST_F(PanelHelp, F1OpensTheHelpMadeFromTheKeyTables)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key goes to the window, which makes the help window as its own child; that is why the
    // text can be found from there.
    QTest::keyClick(window.get(), Qt::Key_F1);
    auto* help = window->findChild<QTextBrowser*>("helpText");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->window()->isVisible());
    const QString text = help->toPlainText();
    for (const char* expected :
         {"sqrt(", "asin(", "Ans", "sin\u207b\u00b9(", "SHIFT: x\u00b3", "Backspace", "Ctrl+C",
          "Ctrl+Shift+C", "Ctrl+V", "Ctrl+S", "F1", "Ctrl+0"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(fake::Log().keys.empty()) << "F1 is no calculator key";
    // The map in use is the one the help describes.
    window->SetKeyMap(keymap::Layout::Classic);
    // The help window is still open, so its text has to be made anew when the map changes and not
    // just when it is opened.
    EXPECT_TRUE(help->toPlainText().contains("Classic"));
    help->window()->close();
}

// Holding Ctrl writes each key's PC key of the map on its cap.
TEST_F(PanelHelp, CtrlHeldShowsThePcKeysOnTheCaps)
{
    // The captions carry the key code in their name. They are made when Ctrl goes down, so looking
    // one up before that gives null.
    auto caption = [&](int code) {
        return window->findChild<QLabel*>(QString("pcKeyCaption%1").arg(code));
    };
    EXPECT_EQ(caption(keys::kSin), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(window.get(), &press);
    ASSERT_NE(caption(keys::kSin), nullptr);
    EXPECT_EQ(caption(keys::kSin)->text(), "S");
    // Return, Enter and = all press this key; the cap has room for the first of them.
    EXPECT_EQ(caption(keys::kEqu)->text(), "Return");
    EXPECT_TRUE(Key(keys::kSin)->geometry().contains(caption(keys::kSin)->geometry().center()));
    EXPECT_EQ(caption(keys::kFrac)->text(), "F");
    EXPECT_TRUE(fake::Log().keys.empty());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &release);
    // No event loop runs between the release and this check, so the captions have to be deleted at
    // once and not later.
    EXPECT_EQ(caption(keys::kSin), nullptr);
}

// A screen reader reads the keys by their legends, their second functions
// as the description, and the display's entry and result.
TEST_F(PanelHelp, KeysAndTheDisplayHaveAccessibleNamesAndValues)
{
    // The name is what the key types or shows, and the description holds its functions with SHIFT
    // and ALPHA, so a screen reader can leave them out.
    struct
    {
        int code;
        const char* name;
        const char* inDescription;
    } const keysRead[] = {
        {keys::kSin, "sin(", "SHIFT: sin\u207b\u00b9("},
        {keys::kAdd, "+", "addition"},
        {keys::kDigit7, "7", ""},
        {keys::kRPar, ")", "ALPHA: X"},
        {keys::kPowX2, "x\u00b2", "SHIFT: x\u00b3"},
        {keys::kAC, "AC", "SHIFT: OFF"},
    };
    for (const auto& k : keysRead) {
        // Asks Qt for the interface that a screen reader would get for the button, so the factory
        // or class behind it is tested along with the texts.
        QAccessibleInterface* key = QAccessible::queryAccessibleInterface(Key(k.code));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->role(), QAccessible::Button);
        EXPECT_EQ(key->text(QAccessible::Name).toStdString(), k.name);
        EXPECT_TRUE(
            key->text(QAccessible::Description).contains(QString::fromUtf8(k.inDescription)))
            << k.name << ": " << key->text(QAccessible::Description).toStdString();
    }
    for (int id = 1; id <= kKeyCount; ++id)
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(Key(id))->text(QAccessible::Name).isEmpty())
            << id;

    QAccessibleInterface* lcd = QAccessible::queryAccessibleInterface(Lcd());
    ASSERT_NE(lcd, nullptr);
    EXPECT_EQ(lcd->text(QAccessible::Name), "KV-9 Ultra display");
    for (const char* said : {"entry 2+3, result 5", "off", ""}) {
        // The interface is the same for all three texts, so its value has to be fetched from the
        // controller at the time of the question and not kept.
        fake::Log().displayText = said;
        EXPECT_EQ(lcd->text(QAccessible::Value).toStdString(), said);
    }
}

TEST_F(PanelHelp, TheAboutBoxNamesVersionsLicenceAndDocumentation)
{
    aboutDialog dialog(window.get());
    const QString text = dialog.findChild<QLabel*>("label")->text();
    // The test program sets no version, so in that case the check falls back to a word of the
    // program's name.
    EXPECT_TRUE(text.contains(QCoreApplication::applicationVersion().isEmpty()
                                  ? QString("Emulator")
                                  : QCoreApplication::applicationVersion()));
    EXPECT_TRUE(text.contains("Firmware: built-in"));
    EXPECT_TRUE(text.contains("Licence"));
    EXPECT_TRUE(text.contains(aboutDialog::DocumentationFolder()));
    // Naming an image replaces the built-in firmware in a label that is already filled.
    dialog.SetDetails("own.kxm");
    EXPECT_TRUE(dialog.findChild<QLabel*>("label")->text().contains("Firmware: own.kxm"));
}

// Save screenshot opens where the last one went, else in the pictures
// folder.
TEST_F(PanelHelp, ScreenshotsOpenInThePicturesOrTheLastFolder)
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without a remembered folder the pictures folder is used, and the home folder on a system
    // that has none.
    EXPECT_EQ(MainWindow::ScreenshotFolder(), pictures.isEmpty() ? QDir::homePath() : pictures);
    QTemporaryDir folder;
    QSettings().setValue("window/screenshotFolder", folder.path());
    EXPECT_EQ(MainWindow::ScreenshotFolder(), folder.path());
    // A remembered folder that no longer exists is passed over, as a file dialog could not open
    // there.
    QSettings().setValue("window/screenshotFolder", folder.path() + "/gone");
    EXPECT_EQ(MainWindow::ScreenshotFolder(), pictures.isEmpty() ? QDir::homePath() : pictures);
}

} // namespace
