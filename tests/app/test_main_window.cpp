#include "FakeEmuCpu.h"
#include "ImageButton.h"
#include "PanelTestSupport.h"
#include "aboutdialog.h"
#include "mainwindow.h"

#include "CLcdPicture.h"
#include "KeyTable.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr double kStartRatio = 671.0 / 2039.0;

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (condition())
            return true;
        QTest::qWait(10);
    }
    return condition();
}

QPixmap Faceplate()
{
    return QPixmap(QStringLiteral(":/Images/Images/Emu.png"));
}

QImage Rgb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Every scaled value of the window's rule, computed the long way.
int Scaled(int value, double ratio)
{
    return int(value * ratio + 0.5);
}

class PanelWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { paneltest::EnsureApplication(); }

    void SetUp() override
    {
        fake::Log() = fake::tControllerLog();
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override { window.reset(); }

    QLabel* Lcd() const
    {
        return window->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    }

    ImageButton* Key(int id) const
    {
        return static_cast<ImageButton*>(window->findChild<QButtonGroup*>()->button(id));
    }

    int ScaledValue(int value) const
    {
        int result = -1;
        QMetaObject::invokeMethod(window.get(), "GetScaledValue", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(int, value));
        return result;
    }

    void SendFrameMouse(QEvent::Type type)
    {
        QMouseEvent event(type, QPointF(10, -10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    // A frame drag as the window system reports it: a press on the frame,
    // the window resized to `size`, the release.
    void DragFrameTo(const QSize& size)
    {
        SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
        window->resize(size);
        ASSERT_TRUE(WaitFor([&] { return window->size() == size; }));
        SendFrameMouse(QEvent::NonClientAreaMouseButtonRelease);
    }

    // The released picture of key `id`: its rectangle cut out of the
    // faceplate scaled to the window.
    QImage ReleasedPicture(int id) const
    {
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
    EXPECT_EQ(window->size(), QSize(306, 671));
    EXPECT_EQ(window->minimumSize(), QSize(306, 671));
    EXPECT_EQ(window->maximumSize(), QSize(929, 2039));
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), kStartRatio);
    EXPECT_EQ(window->ScaledWidth(), 306);
    EXPECT_EQ(window->ScaledHeight(), 671);
    EXPECT_EQ(window->ResizeState(), 0);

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
    EXPECT_EQ(window->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(window->locale().language(), QLocale::English);
    EXPECT_EQ(int(window->locale().country()), 233);
    EXPECT_EQ(window->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(window->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    ASSERT_NE(window->centralWidget(), nullptr);
    EXPECT_EQ(window->centralWidget()->objectName(), "centralWidget");

    // The controller was made once, and the firmware is refreshed onto the
    // LCD every 10 ms.
    EXPECT_EQ(fake::Log().constructed, 1);
    ASSERT_TRUE(WaitFor([] { return fake::Log().paints >= 3; }));
}

TEST_F(PanelWindow, ScalingRuleRoundsEachValueOnItsOwn)
{
    for (int value : {0, 1, 80, 375, 770, 312, 929, 2039})
        EXPECT_EQ(ScaledValue(value), Scaled(value, kStartRatio)) << value;
    EXPECT_EQ(ScaledValue(929), 306); // 305.72 + 0.5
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
    EXPECT_EQ(lcd->geometry(), QRect(26, 123, 253, 103));
    ASSERT_TRUE(WaitFor([&] { return !lcd->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(lcd->pixmap(Qt::ReturnByValue).size(), QSize(253, 103));
}

TEST_F(PanelWindow, FrameDragToHeight1000SnapsTheWidthTo456)
{
    paneltest::DebugLog log;
    SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
    EXPECT_EQ(window->ResizeState(), 1);
    window->resize(306, 1000);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 1000; }));
    EXPECT_EQ(window->ResizeState(), 3);
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), 1000 / 2039.0);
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
    for (int id = 1; id <= kKeyCount; ++id) {
        const tRect& r = BtnRectTable[id - 1];
        ASSERT_EQ(Key(id)->geometry(), QRect(Scaled(r.left, ratio), Scaled(r.top, ratio),
                                             Scaled(r.width, ratio), Scaled(r.height, ratio)))
            << id;
    }
}

TEST_F(PanelWindow, SideDragSnapsBackAndAMoveDoesNotResize)
{
    DragFrameTo(QSize(500, 671));
    ASSERT_TRUE(WaitFor([&] { return window->width() == 306; }));
    EXPECT_DOUBLE_EQ(window->ScaledRatio(), kStartRatio);

    // Press and release on the title bar without a resize.
    paneltest::DebugLog log;
    SendFrameMouse(QEvent::NonClientAreaMouseButtonPress);
    SendFrameMouse(QEvent::NonClientAreaMouseButtonRelease);
    QTest::qWait(30);
    EXPECT_EQ(window->size(), QSize(306, 671));
    EXPECT_EQ(window->ResizeState(), 0);
    EXPECT_FALSE(log.Lines().contains("0"));

    // A resize outside a frame drag rescales but leaves the state idle.
    window->resize(306, 800);
    ASSERT_TRUE(WaitFor([&] { return window->height() == 800; }));
    EXPECT_EQ(window->ResizeState(), 0);
    EXPECT_EQ(window->ScaledWidth(), Scaled(929, 800 / 2039.0));
}

TEST_F(PanelWindow, FaceplateShowsThroughEverywhereButTheLcd)
{
    const QPixmap faceplate = Faceplate();
    if (faceplate.isNull())
        GTEST_SKIP() << "the artwork is not linked in";
    ASSERT_EQ(faceplate.size(), QSize(929, 2039));
    QTest::qWait(30);
    QImage shown = Rgb(window->grab());
    QImage expected =
        Rgb(faceplate.scaled(306, 671, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    ASSERT_EQ(shown.size(), expected.size());
    for (QImage* image : {&shown, &expected})
        QPainter(image).fillRect(Lcd()->geometry(), Qt::black);
    EXPECT_TRUE(shown == expected);
}

TEST_F(PanelWindow, LcdShowsTheComposedDisplay)
{
    int32_t page[CLcdPicture::kColumns] = {};
    page[7] = 0x01; // SHIFT
    page[0] = 0x02; // top-left dot
    CLcdPicture::DecodePage(0, page);
    ASSERT_TRUE(WaitFor([&] {
        return Rgb(Lcd()->pixmap(Qt::ReturnByValue)) ==
               CLcdPicture::ComposeReference(kStartRatio).convertToFormat(QImage::Format_RGB32);
    }));
    CLcdPicture::SwitchAllOff();
}

TEST_F(PanelWindow, MouseDiagnostics)
{
    paneltest::DebugLog log;
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    EXPECT_TRUE(log.Lines().contains("Up"));
    log.Clear();
    QMouseEvent rightDrag(QEvent::MouseMove, QPointF(150, 60), Qt::NoButton, Qt::RightButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &rightDrag);
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines().first().startsWith("Right mouse click!"));
    log.Clear();
    QMouseEvent bothDrag(QEvent::MouseMove, QPointF(150, 60), Qt::NoButton,
                         Qt::RightButton | Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &bothDrag);
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(PanelWindow, TearDownStopsEverythingBeforeTheController)
{
    window.reset();
    EXPECT_EQ(fake::Log().destroyed, 1);
    EXPECT_EQ(fake::Log().timersAtDestruction, 0);
    EXPECT_EQ(fake::Log().buttonsAtDestruction, 0);
}

TEST_F(PanelWindow, ClosingTheWindowEndsTheEventLoop)
{
    qApp->setQuitOnLastWindowClosed(true);
    QTimer::singleShot(50, window.get(), &QWidget::close);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(5000);
    const int result = QCoreApplication::exec();
    qApp->setQuitOnLastWindowClosed(false);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(window->isVisible());
}

// Keys -----------------------------------------------------------------------

using PanelKeys = PanelWindow;

TEST_F(PanelKeys, MappingTableOfThePcKeyboard)
{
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
    const QPixmap scaled =
        faceplate.scaled(306, 671, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), Rgb(scaled.copy(27, 619, 40, 32)));

    QTest::mousePress(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QImage pressed(40, 32, QImage::Format_RGB32);
    pressed.fill(Qt::white);
    QPainter(&pressed).drawPixmap(0, 0, scaled.copy(26, 618, 39, 31));
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), pressed);
    EXPECT_EQ(Key(keys::kDigit0)->Pixmap().size(), QSize(40, 32));
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit0});

    QTest::mouseRelease(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Rgb(Key(keys::kDigit0)->Pixmap()), Rgb(scaled.copy(27, 619, 40, 32)));
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit0}) << "releases are not sent";
}

TEST_F(PanelKeys, HeldPcKeyRepeatsAndItsReleaseRestoresThePicture)
{
    const QImage released = Rgb(Key(keys::kDigit5)->Pixmap());
    QTest::keyPress(window.get(), Qt::Key_5);
    const QImage pressed = Rgb(Key(keys::kDigit5)->Pixmap());
    EXPECT_NE(pressed, released);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5", true);
    QCoreApplication::sendEvent(window.get(), &repeat);
    QCoreApplication::sendEvent(window.get(), &repeat);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kDigit5, keys::kDigit5, keys::kDigit5}));
    QTest::keyRelease(window.get(), Qt::Key_5);
    EXPECT_EQ(Rgb(Key(keys::kDigit5)->Pixmap()), released);
    EXPECT_EQ(fake::Log().keys.size(), 3u);
    EXPECT_EQ(released, ReleasedPicture(keys::kDigit5));
}

TEST_F(PanelKeys, OnMulAndTanFromThePcKeyboard)
{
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
                       {Qt::Key_C, keys::kCalc, Qt::ControlModifier},
                       {Qt::Key_C, keys::kCalc, Qt::NoModifier}};
    for (const auto& c : cases) {
        fake::Log().keys.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        EXPECT_EQ(fake::Log().keys, std::vector<int>{c.code}) << std::hex << c.key;
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QCoreApplication::sendEvent(window.get(), &release);
    }
    // The PC's own Shift key is the calculator's SHIFT.
    fake::Log().keys.clear();
    QTest::keyClick(window.get(), Qt::Key_Asterisk, Qt::ShiftModifier);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kShift, keys::kOn}));
}

TEST_F(PanelKeys, UnmappedKeyIsOnlyLogged)
{
    std::vector<QImage> pictures;
    for (int id = 1; id <= kKeyCount; ++id)
        pictures.push_back(Rgb(Key(id)->Pixmap()));
    paneltest::DebugLog log;
    QTest::keyPress(window.get(), Qt::Key_Q);
    EXPECT_EQ(log.Lines(), QStringList{QString::number(int(Qt::Key_Q))});
    QTest::keyRelease(window.get(), Qt::Key_Q);
    EXPECT_EQ(log.Lines().size(), 1) << "nothing is logged on release";
    EXPECT_TRUE(fake::Log().keys.empty());
    for (int id = 1; id <= kKeyCount; ++id)
        ASSERT_EQ(Rgb(Key(id)->Pixmap()), pictures[id - 1]) << id;
}

TEST_F(PanelKeys, FocusedButtonPassesKeysToTheWindow)
{
    QTest::mouseClick(Key(keys::kDigit0), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Key(keys::kDigit0)->setFocus();
    fake::Log().keys.clear();
    QSignalSpy clicked(Key(keys::kDigit0), &QAbstractButton::clicked);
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
    auto moveTo = [&](QPoint where) {
        QMouseEvent move(QEvent::MouseMove, where, key->mapToGlobal(where), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(key, &move);
    };
    moveTo(QPoint(-20, -20));
    EXPECT_EQ(Rgb(key->Pixmap()), released);
    moveTo(QPoint(4, 4));
    EXPECT_EQ(Rgb(key->Pixmap()), pressed);
    EXPECT_EQ(fake::Log().keys, (std::vector<int>{keys::kDot, keys::kDot}));
    QTest::mouseRelease(key, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(Rgb(key->Pixmap()), released);
    // Other mouse buttons do nothing.
    QTest::mouseClick(key, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(fake::Log().keys.size(), 2u);
}

TEST_F(PanelKeys, ResizeGivesEveryKeyItsReleasedPictureAtTheNewScale)
{
    QTest::keyPress(window.get(), Qt::Key_0); // held through the resize
    window->resize(window->width(), 1500);
    ASSERT_TRUE(WaitFor([&] { return window->ScaledHeight() == 1500; }));
    for (int id = 1; id <= kKeyCount; ++id)
        ASSERT_EQ(Rgb(Key(id)->Pixmap()), ReleasedPicture(id)) << id;
    QTest::keyRelease(window.get(), Qt::Key_0);
}

TEST_F(PanelKeys, ButtonPaintsItsPictureAndNothingElse)
{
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
    QTimer::singleShot(0, window, [&] {
        auto* dialog = window->findChild<aboutDialog*>();
        if (!dialog)
            return;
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
        seen.button = button ? button->geometry() : QRect();
        seen.label = label ? label->geometry() : QRect();
        seen.text = label ? label->text() : QString();
        seen.icon = icon ? icon->geometry() : QRect();
        seen.picture = icon && !icon->pixmap(Qt::ReturnByValue).isNull();
        close(dialog);
        // Never leave the test hanging in the dialog's event loop.
        QTimer::singleShot(500, dialog, &QDialog::reject);
    });
    open();
    return seen;
}

TEST_F(PanelAbout, F1OpensTheBoxAtTheWindowWithTheWindowDisabled)
{
    paneltest::DebugLog log;
    const int paintsBefore = fake::Log().paints;
    const tAboutSeen seen = OpenAbout(
        window.get(), [&] { QTest::keyClick(window.get(), Qt::Key_F1); },
        [](aboutDialog* dialog) {
            QTest::qWait(50); // the LCD keeps refreshing meanwhile
            QTest::mouseClick(dialog->findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        });
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_TRUE(seen.dialogEnabled);
    EXPECT_EQ(seen.size, QSize(306, 66));
    EXPECT_EQ(seen.pos, window->pos());
    EXPECT_EQ(seen.button, QRect(250, 30, 51, 21));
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

    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->findChild<aboutDialog*>(), nullptr);
    // F1 is no calculator key: its debug line stays, nothing reaches the
    // controller.
    EXPECT_TRUE(log.Lines().contains(QString::number(int(Qt::Key_F1))));
    EXPECT_TRUE(fake::Log().keys.empty());
    // The window takes keys again.
    QTest::keyClick(window.get(), Qt::Key_3);
    EXPECT_EQ(fake::Log().keys, std::vector<int>{keys::kDigit3});
}

TEST_F(PanelAbout, ClosingByTheTitleBarReenablesTooAndTheBoxFollowsTheWindowWidth)
{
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
    struct Probe : MainWindow
    {
        using MainWindow::nativeEvent;
    };
    // Bytes that would read as WM_SYSCOMMAND / SC_MOUSEMENU if taken for a
    // Windows MSG on a 64-bit build.
    uint64_t bytes[8] = {0, 0x0112, 0xF090, 0, 0, 0, 0, 0};
    long result = 12345;
    paneltest::DebugLog log;
    const auto nativeEvent = &Probe::nativeEvent;
    for (const char* type : {"xcb_generic_event_t", "windows_dispatcher_MSG", ""})
        EXPECT_FALSE((window.get()->*nativeEvent)(QByteArray(type), bytes, &result)) << type;
    EXPECT_EQ(result, 12345);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(window->isEnabled());
}

} // namespace
