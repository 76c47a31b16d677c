#include "mainwindow.h"

#include "Accessibility.h"
#include "CEmuCpu.h"
#include "DebugLog.h"
#include "FrameLimiter.h"
#include "ImageButton.h"
#include "KeyHelp.h"
#include "KeyLegends.h"
#include "KeyTable.h"
#include "KeyText.h"
#include "aboutdialog.h"
#include "platform/SystemMenu.h"
#include "state/KeptMemory.h"
#include "ui_mainwindow.h"

#include <OutputFile.h>

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <debugger/DebuggerWindow.h>
#include <snapshot/MachineState.h>

#include <cmath>

namespace {

constexpr char kLogSource[] = "app/mainwindow.cpp";
#define LOG() KV9_DEBUG_FROM(kLogSource)

// The user's settings.
const QString kPositionKey = QStringLiteral("window/position");
const QString kSizeKey = QStringLiteral("window/size");
const QString kKeyMapKey = QStringLiteral("window/keyMap");
const QString kOnTopKey = QStringLiteral("window/alwaysOnTop");
const QString kShotFolderKey = QStringLiteral("window/screenshotFolder");

} // namespace

const tRect BtnRectTable[kKeyCount] = {
    {82, 1882, 123, 97},   // 1  "0"
    {77, 1738, 128, 97},   // 2  "1"
    {242, 1739, 126, 100}, // 3  "2"
    {403, 1737, 125, 98},  // 4  "3"
    {80, 1594, 127, 100},  // 5  "4"
    {241, 1591, 125, 102}, // 6  "5"
    {401, 1595, 127, 97},  // 7  "6"
    {82, 1451, 124, 98},   // 8  "7"
    {240, 1452, 126, 98},  // 9  "8"
    {401, 1450, 125, 100}, // 10 "9"
    {723, 1449, 126, 100}, // 11 "AC"
    {563, 1738, 125, 96},  // 12 "Add"
    {213, 915, 106, 62},   // 13 "Alpha"
    {562, 1881, 126, 98},  // 14 "Ans"
    {609, 1021, 109, 68},  // 15 "Sum"
    {609, 1240, 110, 67},  // 16 "Cos"
    {562, 1450, 124, 99},  // 17 "Del"
    {723, 1594, 127, 99},  // 18 "Div"
    {212, 1238, 110, 69},  // 19 "DMS"
    {241, 1881, 125, 97},  // 20 "Dot"
    {392, 999, 146, 37},   // 21 "Down"
    {210, 1347, 112, 68},  // 22 "Eng"
    {725, 1880, 124, 98},  // 23 "Equ"
    {78, 1132, 112, 66},   // 24 "Frac"
    {211, 1021, 111, 67},  // 25 "Calc"
    {345, 932, 106, 32},   // 26 "Left"
    {742, 1129, 110, 68},  // 27 "Ln"
    {741, 1021, 111, 66},  // 28 "VarX"
    {609, 1130, 111, 67},  // 29 "LogXY"
    {343, 1348, 111, 64},  // 30 "LPar"
    {609, 915, 107, 64},   // 31 "Menu"
    {741, 1348, 110, 66},  // 32 "M+"
    {563, 1594, 125, 97},  // 33 "Mul"
    {78, 1234, 110, 70},   // 34 "Neg"
    {742, 916, 108, 61},   // 35 "On"
    {78, 1022, 111, 66},   // 36 "Optn"
    {344, 1130, 110, 66},  // 37 "PowX2"
    {476, 1130, 111, 66},  // 38 "PowXY"
    {79, 1347, 111, 67},   // 39 "RCL"
    {477, 932, 107, 29},   // 40 "Right"
    {476, 1346, 111, 66},  // 41 "RPar"
    {609, 1347, 111, 67},  // 42 "SD"
    {79, 916, 107, 62},    // 43 "Shift"
    {477, 1239, 109, 65},  // 44 "Sin"
    {210, 1130, 112, 68},  // 45 "Sqrt"
    {724, 1735, 123, 99},  // 46 "Sub"
    {742, 1238, 107, 68},  // 47 "Tan"
    {392, 854, 154, 38},   // 48 "Up"
    {344, 1238, 110, 67},  // 49 "Inv"
    {402, 1880, 125, 97},  // 50 "x10"
};

namespace {

MainWindow::ControllerFactory& ControllerFactorySlot()
{
    static MainWindow::ControllerFactory factory;
    return factory;
}

std::unique_ptr<EmuController> MakeController(const EmuStartOptions& options)
{
    const MainWindow::ControllerFactory& factory = ControllerFactorySlot();
    if (factory)
        return factory(options);
    return std::make_unique<CEmuCpu>(options);
}

} // namespace

void MainWindow::SetControllerFactory(ControllerFactory factory)
{
    ControllerFactorySlot() = std::move(factory);
}

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(EmuStartOptions{QString(), DefaultMemoryPath(), false}, parent)
{
}

MainWindow::MainWindow(const EmuStartOptions& options, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_faceplate(),
      m_scaledRatio(0.32908288376655226), m_scaledWidth(kMinimumWidth),
      m_scaledHeight(kMinimumHeight), m_resizeState(0), m_imagePath(options.imagePath)
{
    // The full-size faceplate is decoded when a scale needs it and let go
    // a moment after (7.6 MB held for nothing while the size stays).
    m_faceplateDrop = new QTimer(this);
    m_faceplateDrop->setSingleShot(true);
    m_faceplateDrop->setInterval(kFaceplateKeepMs);
    connect(m_faceplateDrop, &QTimer::timeout, this, [this] { m_faceplate = QImage(); });
    ui->setupUi(this);
    setMaximumSize(kMaximumWidth, kMaximumHeight);
    setMinimumSize(m_scaledWidth, m_scaledHeight);
    setGeometry(QRect(0, 0, m_scaledWidth, m_scaledHeight));
    // A title bar with the system-menu icon, minimise and close, no maximise;
    // the frame stays resizable between the minimum and maximum sizes.
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(0, 0);

    m_lcdLabel = new QLabel(this, Qt::SubWindow);
    PlaceLcdLabel();
    m_pendingLabel = new QLabel(this);
    m_pendingLabel->setObjectName(QStringLiteral("pendingName"));
    m_pendingLabel->setAlignment(Qt::AlignCenter);
    m_pendingLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: #ffffff; background: #404a5a; border-radius: 3px; padding: 0 4px; }"));
    m_pendingLabel->hide();
    PlacePendingLabel();

    // The LCD is drawn when the display changes, at most once per refresh
    // period; nothing is timed while it stays as it is.
    m_lcdFrames = new FrameLimiter([this] { RefreshLCDWindow(); }, kLcdRefreshMs);

    m_snapTimer = new QTimer(this);
    m_snapTimer->setSingleShot(true);
    m_snapTimer->setInterval(kSnapDelayMs);
    connect(m_snapTimer, &QTimer::timeout, this, &MainWindow::SnapWidth);

    for (ImageButton*& button : m_keyButtons)
        button = new ImageButton(this);
    SetBtnLocation();
    m_btnGroup = new QButtonGroup(this);
    for (int id = 1; id <= kKeyCount; ++id)
        m_btnGroup->addButton(m_keyButtons[id - 1], id);
    connect(m_btnGroup, &QButtonGroup::idPressed, this, &MainWindow::onGroupButtonClicked);
    connect(m_btnGroup, &QButtonGroup::idReleased, this, &MainWindow::onGroupButtonReleased);

    BuildContextMenu();
    RestoreSettings();

    // The controller loads the firmware and starts the machine, so the
    // calculator is already running when the window first shows.
    if (!options.memoryPath.isEmpty())
        QDir().mkpath(QFileInfo(options.memoryPath).absolutePath());
    m_emu = MakeController(options).release();

    installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    m_emu->SetDisplayChangedCallback([this] {
        if (m_lcdFrames)
            m_lcdFrames->Request();
        accessibility::DisplayChanged(m_lcdLabel);
    });
    accessibility::MakeDisplay(m_lcdLabel,
                               [this] { return m_emu ? m_emu->DisplayText() : QString(); });
    m_lcdFrames->Request();
}

MainWindow::~MainWindow()
{
    for (ImageButton*& button : m_keyButtons) {
        delete button;
        button = nullptr;
    }
    delete m_btnGroup;
    m_btnGroup = nullptr;
    // The refresh goes before the controller, so no refresh reaches a
    // controller that is closing.
    if (m_emu)
        m_emu->SetDisplayChangedCallback({});
    delete m_lcdFrames;
    m_lcdFrames = nullptr;
    delete m_snapTimer;
    m_snapTimer = nullptr;
    delete m_faceplateDrop;
    m_faceplateDrop = nullptr;
    delete m_lcdLabel;
    m_lcdLabel = nullptr;
    // The debugger looks at the controller: it goes first.
    delete m_debugger;
    m_debugger = nullptr;
    delete m_emu;
    m_emu = nullptr;
    delete ui;
}

QString MainWindow::DefaultMemoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/" +
           QLatin1String(KeptMemory::kDefaultFileName);
}

double MainWindow::GetScaledRatio(int height)
{
    return height / double(kFaceplateHeight);
}

int MainWindow::GetScaledValue(int val)
{
    return int(val * m_scaledRatio + 0.5);
}

QRect MainWindow::GetBtnRect(tRect btnRect)
{
    return QRect(GetScaledValue(btnRect.left), GetScaledValue(btnRect.top),
                 GetScaledValue(btnRect.width), GetScaledValue(btnRect.height));
}

void MainWindow::PlaceLcdLabel()
{
    if (m_lcdLabel)
        m_lcdLabel->setGeometry(GetBtnRect(kLcdWindow));
    // A new scale: the picture follows.
    if (m_lcdFrames)
        m_lcdFrames->Request();
}

QRect MainWindow::DevicePixels(const QRect& rect) const
{
    const qreal dpr = devicePixelRatioF();
    if (dpr == 1.0)
        return rect;
    // Both edges rounded, so neighbouring rectangles meet without a gap.
    const int left = qRound(rect.x() * dpr), top = qRound(rect.y() * dpr);
    return QRect(left, top, qRound((rect.x() + rect.width()) * dpr) - left,
                 qRound((rect.y() + rect.height()) * dpr) - top);
}

const QPixmap& MainWindow::ScaledFaceplate()
{
    const qreal dpr = devicePixelRatioF();
    const QSize size = DevicePixels(QRect(0, 0, m_scaledWidth, m_scaledHeight)).size();
    if (m_scaledFaceplate.size() == size && m_scaledFaceplate.devicePixelRatio() == dpr)
        return m_scaledFaceplate;
    if (m_faceplate.isNull() && !m_faceplateMissing) {
        // As an image: a pixmap loaded from a file would stay in the pixmap
        // cache after it is let go.
        m_faceplate.load(QStringLiteral(":/Images/Images/Emu.png"));
        m_faceplateMissing = m_faceplate.isNull();
    }
    if (!m_faceplate.isNull()) {
        m_scaledFaceplate = QPixmap::fromImage(
            m_faceplate.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledFaceplate.setDevicePixelRatio(dpr);
        if (m_faceplateDrop)
            m_faceplateDrop->start();
    }
    return m_scaledFaceplate;
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Moved to a screen of another pixel ratio: the key pictures follow.
    if (!m_scaledFaceplate.isNull() && m_scaledFaceplate.devicePixelRatio() != devicePixelRatioF())
        RefreshBtnsImage();
    // And the LCD picture.
    if (m_lcdFrames && m_lcdLabel &&
        m_lcdLabel->pixmap(Qt::ReturnByValue).devicePixelRatio() != devicePixelRatioF())
        m_lcdFrames->Request();
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, m_scaledWidth, m_scaledHeight), ScaledFaceplate(), QRect());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    if (m_resizeState == 1)
        m_resizeState = 3;
    QWidget::resizeEvent(event);
    m_scaledHeight = event->size().height();
    m_scaledRatio = GetScaledRatio(m_scaledHeight);
    m_scaledWidth = GetScaledValue(kFaceplateWidth);
    SetBtnLocation();
    RefreshBtnsImage();
    PlaceLcdLabel();
    PlacePendingLabel();
    // Window systems that report no frame drag get the snap a moment after
    // the last resize; during a reported drag it waits for the release.
    if (m_snapTimer)
        m_snapTimer->start();
}

void MainWindow::SnapWidth()
{
    if (m_resizeState != 0 || isMaximized() || isFullScreen() || width() == m_scaledWidth) {
        m_snapWaits = 0;
        return;
    }
    // A window manager that reports no frame drag may still be dragging
    // while the pointer rests on the frame's bottom or right edge: a resize
    // then would make it move the window. The snap waits for the pointer to leave the edge
    // (a few seconds at most).
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    const QPoint pointer = QCursor::pos();
    const bool nearEdge =
        client.adjusted(-kEdgeZone, -kEdgeZone, kEdgeZone, kEdgeZone).contains(pointer) &&
        (qAbs(pointer.y() - client.bottom()) <= kEdgeZone ||
         qAbs(pointer.x() - client.right()) <= kEdgeZone);
    if (nearEdge && m_snapWaits < kSnapWaitsMax) {
        ++m_snapWaits;
        m_snapTimer->start();
        return;
    }
    m_snapWaits = 0;
    ResizeKeepingFrame(QSize(m_scaledWidth, m_scaledHeight));
    update();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::NonClientAreaMouseButtonPress) {
            m_resizeState = 1;
        } else if (event->type() == QEvent::NonClientAreaMouseButtonRelease) {
            const int previous = m_resizeState;
            m_resizeState = 0;
            if (previous == 3) {
                // The frame drag changed the height: give the window the
                // faceplate's aspect ratio again.
                ResizeKeepingFrame(QSize(m_scaledWidth, m_scaledHeight));
                m_scaledRatio = m_scaledHeight / double(kFaceplateHeight);
                SetBtnLocation();
                PlaceLcdLabel();
                PlacePendingLabel();
                update();
                LOG() << m_resizeState;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainWindow::RefreshLCDWindow()
{
    if (m_emu)
        m_emu->PaintLCD(m_lcdLabel, m_scaledRatio);
}

void MainWindow::mouseReleaseEvent(QMouseEvent*)
{
    LOG() << "Up";
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::RightButton)
        LOG() << "Right mouse click!" << Qt::endl;
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    uint32_t command = 0;
    if (!platform::ReadSystemCommand(eventType, message, &command))
        return false;
    LOG() << "WM_SYSCOMMAND";
    LOG() << command;
    if (command != platform::kScMouseMenu)
        return false;
    // A click on the system-menu icon: the about box instead of the menu.
    setEnabled(false);
    aboutDlg();
    if (result)
        *result = 0;
    return true;
}

void MainWindow::aboutDlg()
{
    aboutDialog dialog(this);
    if (!m_imagePath.isEmpty())
        dialog.SetDetails(QFileInfo(m_imagePath).fileName());
    dialog.setFixedSize(m_scaledWidth, kAboutHeight);
    dialog.move(pos());
    dialog.exec();
}

// Settings -------------------------------------------------------------------

void MainWindow::RestoreSettings()
{
    QSettings settings;
    SetKeyMap(keymap::FromName(settings.value(kKeyMapKey).toString()));
    if (settings.value(kOnTopKey, false).toBool())
        SetAlwaysOnTop(true);
    // The first start keeps the top-left corner and the smallest size. The
    // height is kept, the width follows from it; a place that no screen
    // shows any more (a monitor unplugged) is not taken.
    const QSize size = settings.value(kSizeKey).toSize();
    if (size.isValid())
        resize(size.boundedTo(maximumSize()).expandedTo(minimumSize()));
    // The window fits the screen's available height whatever the display
    // scale: made smaller where it would not, the aspect kept.
    const QSize fitted = FittedSize(height());
    if (fitted.height() < height()) {
        setMinimumSize(fitted.boundedTo(minimumSize()));
        resize(fitted);
    }
    const QVariant place = settings.value(kPositionKey);
    if (place.isValid()) {
        const QRect wanted(place.toPoint(), this->size());
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(wanted)) {
                move(wanted.topLeft());
                break;
            }
    }
}

void MainWindow::SaveSettings() const
{
    QSettings settings;
    settings.setValue(kPositionKey, pos());
    settings.setValue(kSizeKey, size());
    settings.setValue(kKeyMapKey, keymap::Name(m_keyMap));
    settings.setValue(kOnTopKey, m_alwaysOnTop && m_alwaysOnTop->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QMainWindow::closeEvent(event);
}

// Context menu ---------------------------------------------------------------

void MainWindow::BuildContextMenu()
{
    m_contextMenu = new QMenu(this);
    auto add = [this](QMenu* menu, const QString& name, const QString& text, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setObjectName(name);
        return action;
    };
    // The shortcuts work with the menu closed, in both key maps: the
    // actions belong to the window too.
    auto shortcut = [this](QAction* action, const QList<QKeySequence>& keys) {
        action->setShortcuts(keys);
        action->setShortcutVisibleInContextMenu(true);
        addAction(action);
        return action;
    };
    shortcut(add(m_contextMenu, "copyScreen", tr("Copy screen"), &MainWindow::CopyScreen),
             {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_C)});
    QMenu* shots = m_contextMenu->addMenu(tr("Save screenshot..."));
    shots->setObjectName("saveScreenshot");
    shortcut(add(shots, "saveLcdFullSize", tr("LCD at full size (770 x 312)..."),
                 [this] { AskSaveScreenshot(Shot::LcdFullSize); }),
             {QKeySequence(Qt::CTRL + Qt::Key_S)});
    add(shots, "saveLcdAsShown", tr("LCD as shown..."),
        [this] { AskSaveScreenshot(Shot::LcdAsShown); });
    add(shots, "saveWindow", tr("Whole window..."), [this] { AskSaveScreenshot(Shot::Window); });
    shortcut(
        add(m_contextMenu, "copyResult", tr("Copy result"), [this] { CopyResultOrSay(false); }),
        {QKeySequence(Qt::CTRL + Qt::Key_C)});
    add(m_contextMenu, "copyFullPrecision", tr("Copy full precision"),
        [this] { CopyResultOrSay(true); });
    shortcut(add(m_contextMenu, "paste", tr("Paste"), &MainWindow::PasteClipboard),
             {QKeySequence(Qt::CTRL + Qt::Key_V)});
    m_contextMenu->addSeparator();

    QMenu* maps = m_contextMenu->addMenu(tr("Key map"));
    maps->setObjectName("keyMap");
    m_keyMapGroup = new QActionGroup(this);
    for (keymap::Layout layout : {keymap::Layout::Classic, keymap::Layout::PC}) {
        QAction* action = add(maps, "keyMap" + keymap::Name(layout), keymap::Name(layout),
                              [this, layout] { SetKeyMap(layout); });
        action->setCheckable(true);
        action->setData(int(layout));
        m_keyMapGroup->addAction(action);
    }

    QMenu* zoom = m_contextMenu->addMenu(tr("Zoom"));
    zoom->setObjectName("zoom");
    m_zoomGroup = new QActionGroup(this);
    for (int percent : kZoomPercents) {
        QAction* action =
            add(zoom, QStringLiteral("zoom%1").arg(percent), QStringLiteral("%1%").arg(percent),
                [this, percent] { SetZoom(percent); });
        action->setCheckable(true);
        action->setData(percent);
        m_zoomGroup->addAction(action);
    }
    zoom->addSeparator();
    shortcut(add(zoom, "zoomIn", tr("Zoom in"), [this] { StepZoom(+1); }),
             {QKeySequence(Qt::CTRL + Qt::Key_Equal), QKeySequence(Qt::CTRL + Qt::Key_Plus)});
    shortcut(add(zoom, "zoomOut", tr("Zoom out"), [this] { StepZoom(-1); }),
             {QKeySequence(Qt::CTRL + Qt::Key_Minus)});
    shortcut(add(zoom, "zoomStart", tr("Start size"), [this] { SetZoom(100); }),
             {QKeySequence(Qt::CTRL + Qt::Key_0)});

    m_alwaysOnTop = add(m_contextMenu, "alwaysOnTop", tr("Always on top"),
                        [this] { SetAlwaysOnTop(m_alwaysOnTop->isChecked()); });
    m_alwaysOnTop->setCheckable(true);
    m_contextMenu->addSeparator();
    m_debugActions << add(m_contextMenu, "debugger", tr("Debugger..."), [this] { OpenDebugger(); });
    m_debugActions << add(m_contextMenu, "saveState", tr("Save state..."),
                          [this] { AskStateFile(true); });
    m_debugActions << add(m_contextMenu, "loadState", tr("Load state..."),
                          [this] { AskStateFile(false); });
    m_contextMenu->addSeparator();
    add(m_contextMenu, "resetMemory", tr("Reset memory..."), &MainWindow::AskResetMemory);
    shortcut(add(m_contextMenu, "help", tr("Help"), &MainWindow::ShowHelp),
             {QKeySequence(Qt::Key_F1)});
    add(m_contextMenu, "about", tr("About"), [this] {
        setEnabled(false);
        aboutDlg();
    });
    connect(m_contextMenu, &QMenu::aboutToShow, this, &MainWindow::UpdateMenuChecks);
}

void MainWindow::UpdateMenuChecks()
{
    // A controller without a debugger's side has no debugger or state files.
    for (QAction* action : m_debugActions)
        action->setEnabled(m_emu && m_emu->Debug());
    for (QAction* action : m_keyMapGroup->actions())
        action->setChecked(action->data().toInt() == int(m_keyMap));
    // The zoom that gives the window's height, if one does; those too large
    // for the screen cannot be chosen.
    for (QAction* action : m_zoomGroup->actions()) {
        action->setChecked(ZoomHeight(action->data().toInt()) == m_scaledHeight);
        action->setEnabled(ZoomFits(action->data().toInt()));
    }
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
        OpenContextMenu(event->globalPos());
    else
        // The Menu key's own release opens it (OpenContextMenuFromKeyboard),
        // after the key events that may still follow this one.
        QTimer::singleShot(0, this, [this] {
            if (!m_menuKeyDown)
                OpenContextMenuFromKeyboard();
        });
}

void MainWindow::OpenContextMenu(const QPoint& globalPos)
{
    UpdateMenuChecks();
    m_contextMenu->popup(globalPos);
}

// The Menu key opens the menu over the LCD when it is let go, as on the
// desktops whose menus open so; some window systems also send a context
// menu event of their own for the key: the menu opens once. (Opened on the
// press, the menu would take the key's release and close.)
void MainWindow::OpenContextMenuFromKeyboard()
{
    if (!m_contextMenu->isVisible())
        OpenContextMenu(mapToGlobal(GetBtnRect(kLcdWindow).center()));
}

void MainWindow::Tell(const QString& title, const QString& text)
{
    QMessageBox::information(this, title, text);
}

QImage MainWindow::Screenshot(Shot shot)
{
    switch (shot) {
    case Shot::LcdFullSize: return m_emu ? m_emu->ComposeLCD(1.0) : QImage();
    case Shot::LcdAsShown:
        return m_emu ? m_emu->ComposeLCD(m_scaledRatio * devicePixelRatioF()) : QImage();
    case Shot::Window: return grab().toImage();
    }
    return QImage();
}

void MainWindow::CopyScreen()
{
    QApplication::clipboard()->setImage(Screenshot(Shot::LcdAsShown));
}

bool MainWindow::SaveScreenshot(Shot shot, const QString& path, QString* error)
{
    const QImage picture = Screenshot(shot);
    // Written whole or not at all (a failed save leaves any old file as it
    // was), and never over a device, a FIFO or a link.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    QString reason;
    if (picture.isNull())
        reason = tr("there is no picture");
    else if (!writer.write(picture))
        reason = writer.errorString();
    else if (outputfile::WriteFile(path, png, &reason))
        return true;
    if (error)
        *error = tr("Could not save the screenshot to \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

QString MainWindow::ScreenshotFolder()
{
    // The folder of the last screenshot saved, else the user's pictures.
    const QString last = QSettings().value(kShotFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void MainWindow::AskSaveScreenshot(Shot shot)
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save screenshot"),
                                                      ScreenshotFolder() + "/kv9-screenshot.png",
                                                      tr("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveScreenshot(shot, path, &error)) {
        QMessageBox::warning(this, tr("Save screenshot"), error);
        return;
    }
    QSettings().setValue(kShotFolderKey, QFileInfo(path).absolutePath());
}

bool MainWindow::CopyResult(bool fullPrecision)
{
    const QString result = !m_emu          ? QString()
                           : fullPrecision ? m_emu->ResultText()
                                           : m_emu->ShownResultText();
    if (result.isEmpty())
        return false;
    QApplication::clipboard()->setText(result);
    return true;
}

void MainWindow::CopyResultOrSay(bool fullPrecision)
{
    if (!CopyResult(fullPrecision))
        Tell(tr("Copy result"), tr("There is no result to copy: only the built-in firmware's "
                                   "last result (Ans) can be read."));
}

bool MainWindow::TypeText(const QString& text, QString* error)
{
    const keytext::Keys parsed = keytext::Parse(text);
    if (!parsed.ok()) {
        if (error)
            *error = tr("Cannot type \"%1\" (character %2): only digits, . + - * / ^ ( ) e E "
                        "and = can be typed.")
                         .arg(text.mid(parsed.failedAt, 1))
                         .arg(parsed.failedAt + 1);
        return false;
    }
    // The controller's click queue plays them in turn, each held and the
    // same key twice in a row ("100") with the key up between, as a finger
    // lifts.
    if (m_emu && !parsed.codes.isEmpty())
        m_emu->TypeKeys(parsed.codes);
    return true;
}

void MainWindow::PasteClipboard()
{
    QString error;
    if (!TypeText(QApplication::clipboard()->text().trimmed(), &error))
        Tell(tr("Paste"), error);
}

namespace {
MainWindow::tAvailableArea& AvailableAreaSource()
{
    static MainWindow::tAvailableArea source = [](const QWidget* window) {
        const QScreen* screen = window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    };
    return source;
}

// The faceplate's width at a height, by the window's rounding rule.
int WidthAt(int height)
{
    return int(MainWindow::kFaceplateWidth * (height / double(MainWindow::kFaceplateHeight)) + 0.5);
}
} // namespace

void MainWindow::SetAvailableArea(tAvailableArea area)
{
    AvailableAreaSource() = std::move(area);
}

QRect MainWindow::AvailableArea() const
{
    return AvailableAreaSource()(this);
}

int MainWindow::ZoomHeight(int percent)
{
    return int(kMinimumHeight * percent / 100.0 + 0.5);
}

QSize MainWindow::ZoomSize(int percent)
{
    const int height = ZoomHeight(percent);
    return QSize(WidthAt(height), height);
}

QSize MainWindow::FrameExtra() const
{
    if (!isVisible())
        return QSize(0, kFrameAllowance);
    return frameGeometry().size() - geometry().size();
}

bool MainWindow::ZoomFits(int percent) const
{
    const QSize needed = ZoomSize(percent) + FrameExtra();
    const QSize room = AvailableArea().size();
    return needed.width() <= room.width() && needed.height() <= room.height();
}

QSize MainWindow::FittedSize(int wantedHeight) const
{
    const QSize room = AvailableArea().size() - FrameExtra();
    int height = qMin(wantedHeight, room.height());
    while (height > 1 && WidthAt(height) > room.width())
        --height;
    height = qMax(height, 1);
    return QSize(WidthAt(height), height);
}

void MainWindow::ResizeKeepingFrame(const QSize& size)
{
    // The window's own idea of its place may be the one it asked for before
    // the window manager framed it (the frame's corner taken as the client
    // area's); resized from there the window would move by its frame, the
    // title bar above the screen. The native window is resized at the
    // client area's place as the window system has it, which keeps the
    // frame where it is.
    if (isVisible() && windowHandle()) {
        windowHandle()->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size));
        return;
    }
    resize(size);
}

bool MainWindow::SetZoom(int percent)
{
    if (!ZoomFits(percent))
        return false;
    const QSize size = ZoomSize(percent);
    if (size.height() < minimumHeight())
        setMinimumSize(size);
    resize(size);
    // The frame stays on the screen: moved up and left as far as needed.
    const QRect area = AvailableArea();
    const QRect frame(frameGeometry().topLeft(), size + FrameExtra());
    const QPoint inside(qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width())),
                        qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height())));
    if (inside != frame.topLeft())
        move(inside);
    return true;
}

void MainWindow::StepZoom(int direction)
{
    const int height = this->height();
    int chosen = 0;
    for (int percent : kZoomPercents) {
        const int h = ZoomHeight(percent);
        if (!ZoomFits(percent))
            continue;
        if (direction > 0 && h > height) {
            chosen = percent;
            break;
        }
        if (direction < 0 && h < height)
            chosen = percent;
    }
    if (chosen)
        SetZoom(chosen);
}

void MainWindow::SetAlwaysOnTop(bool onTop)
{
    m_alwaysOnTop->setChecked(onTop);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the flags hides the window.
    if (shown)
        show();
}

QString MainWindow::HelpText() const
{
    QList<QPair<QString, QString>> shortcuts;
    for (const QAction* action : actions())
        if (!action->shortcut().isEmpty())
            shortcuts << qMakePair(QString(action->text()).remove('&'),
                                   action->shortcut().toString(QKeySequence::NativeText));
    return keyhelp::HelpHtml(m_keyMap, shortcuts);
}

void MainWindow::ShowHelp()
{
    if (!m_help) {
        auto* window = new QDialog(this);
        window->setObjectName(QStringLiteral("helpWindow"));
        window->setWindowTitle(tr("KV-9 Ultra Emulator: help"));
        auto* layout = new QVBoxLayout(window);
        m_help = new QTextBrowser(window);
        m_help->setObjectName(QStringLiteral("helpText"));
        layout->addWidget(m_help);
        const QRect area = AvailableArea();
        window->resize(qMin(640, area.width()), qMin(720, area.height() - kFrameAllowance));
    }
    m_help->setHtml(HelpText());
    QWidget* window = m_help->window();
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::ShowPcKeysOnCaps(bool shown)
{
    if (shown == !m_capCaptions.isEmpty())
        return;
    qDeleteAll(m_capCaptions);
    m_capCaptions.clear();
    if (!shown)
        return;
    for (int id = 1; id <= kKeyCount; ++id) {
        const QString caption = keyhelp::CapCaption(id, m_keyMap);
        if (caption.isEmpty() || !m_keyButtons[id - 1])
            continue;
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("pcKeyCaption%1").arg(id));
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("QLabel { color: #000000; background: rgba(255, 236, "
                                            "140, 225); border-radius: 2px; }"));
        QFont font = label->font();
        font.setPixelSize(qMax(8, GetScaledValue(34)));
        label->setFont(font);
        const QRect cap = m_keyButtons[id - 1]->geometry();
        label->adjustSize();
        label->move(cap.center() - QPoint(label->width() / 2, label->height() / 2));
        label->show();
        m_capCaptions << label;
    }
}

void MainWindow::ResetMemory()
{
    ReleaseHeldPcKeys();
    if (m_emu)
        m_emu->ResetMemory();
}

void MainWindow::AskResetMemory()
{
    if (QMessageBox::question(this, tr("Reset memory"),
                              tr("Clear the calculator's memory (M, Ans and the settings) and "
                                 "start it afresh?")) == QMessageBox::Yes)
        ResetMemory();
}

// Keys -----------------------------------------------------------------------

ImageButton* MainWindow::KeyButton(int id) const
{
    if (!m_btnGroup)
        return nullptr;
    return static_cast<ImageButton*>(m_btnGroup->button(id));
}

void MainWindow::SetBtnLocation()
{
    for (int k = 1; k <= kKeyCount; ++k)
        if (m_keyButtons[k - 1])
            m_keyButtons[k - 1]->setGeometry(GetBtnRect(BtnRectTable[k - 1]));
}

void MainWindow::ShowReleased(int id, const QPixmap& faceplate)
{
    ImageButton* button = KeyButton(id);
    if (!button)
        return;
    QPixmap cap = faceplate.copy(DevicePixels(GetBtnRect(BtnRectTable[id - 1])));
    cap.setDevicePixelRatio(faceplate.devicePixelRatio());
    button->SetPixmap(cap);
}

void MainWindow::RefreshBtnsImage()
{
    const QPixmap& faceplate = ScaledFaceplate();
    for (int id = 1; id <= kKeyCount; ++id)
        ShowReleased(id, faceplate);
}

void MainWindow::onGroupButtonReleased(int id)
{
    ShowReleased(id, ScaledFaceplate());
}

void MainWindow::onGroupButtonClicked(int id)
{
    if (!ShowPressed(id))
        return;
    if (m_emu)
        m_emu->ProcessBtnKey(id);
}

bool MainWindow::ShowPressed(int id)
{
    ImageButton* button = KeyButton(id);
    if (!button)
        return false;
    // The key cap moved one pixel right and down, with a white line along
    // its right and bottom edges: the key looks pressed.
    const QPixmap& faceplate = ScaledFaceplate();
    const qreal dpr = faceplate.devicePixelRatio();
    const QRect place = GetBtnRect(BtnRectTable[id - 1]);
    QPixmap pressed(DevicePixels(place).size());
    pressed.setDevicePixelRatio(dpr);
    pressed.fill(Qt::white);
    QPixmap cap = faceplate.copy(
        DevicePixels(QRect(place.x() - 1, place.y() - 1, place.width() - 1, place.height() - 1)));
    cap.setDevicePixelRatio(dpr);
    {
        QPainter painter(&pressed);
        painter.drawPixmap(0, 0, cap);
    }
    button->SetPixmap(pressed);
    return true;
}

void MainWindow::ClickPcKey(int code)
{
    // Queued by the controller behind the clicks before it.
    onGroupButtonClicked(code);
}

void MainWindow::SetKeyMap(keymap::Layout layout)
{
    ReleaseHeldPcKeys();
    m_typist.Reset();
    ShowPendingName();
    m_keyMap = layout;
    RefreshKeyTooltips();
    UpdateMenuChecks();
}

void MainWindow::RefreshKeyTooltips()
{
    for (int id = 1; id <= kKeyCount; ++id)
        if (ImageButton* button = m_keyButtons[id - 1]) {
            button->setToolTip(keyhelp::Tooltip(id, m_keyMap));
            accessibility::NameKey(button, id);
        }
    if (m_help)
        m_help->setHtml(HelpText());
}

namespace {
// A held PC key, known by its scan code where the window system gives one,
// so that its release finds it whatever the modifiers did meanwhile.
quint32 PcKeyId(const QKeyEvent* event)
{
    if (event->nativeScanCode() != 0)
        return event->nativeScanCode();
    if (event->nativeVirtualKey() != 0)
        return 0x40000000u | event->nativeVirtualKey();
    return 0x80000000u | quint32(event->key());
}
} // namespace

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu) {
        m_menuKeyDown = true;
        return;
    }
    if (event->key() == Qt::Key_Control) {
        ShowPcKeysOnCaps(true);
        return;
    }
    const quint32 pcKey = PcKeyId(event);
    if (event->isAutoRepeat()) {
        const auto held = m_heldPcKeys.constFind(pcKey);
        const int heldCode =
            held != m_heldPcKeys.constEnd() && held->size() == 1 ? held->first() : 0;
        // A held key acts once; the cursor pad repeats as clicks, each once
        // the one before has been played (the controller keeps the key up
        // between two), so that the firmware sees every one and no queue
        // builds up behind a fast repeat.
        if (keymap::RepeatsWhenHeld(heldCode) && m_emu && !m_emu->KeysPending())
            m_emu->ProcessBtnKey(heldCode);
        return;
    }
    if (m_keyMap == keymap::Layout::PC &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        TypePcCharacter(event, pcKey))
        return;
    const int code = keymap::CodeOf(m_keyMap, event->key(), event->modifiers());
    if (code != 0) {
        if (m_keyMap == keymap::Layout::PC)
            PressPcTableKey(pcKey, code);
        else
            PressPcKeys(pcKey, {code});
        return;
    }
    LOG() << event->key();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Control) {
        ShowPcKeysOnCaps(false);
        return;
    }
    if (event->key() == Qt::Key_Menu && m_menuKeyDown) {
        m_menuKeyDown = false;
        OpenContextMenuFromKeyboard();
        return;
    }
    const auto held = m_heldPcKeys.find(PcKeyId(event));
    if (held == m_heldPcKeys.end())
        return;
    const QVector<int> codes = *held;
    m_heldPcKeys.erase(held);
    // Another PC key that presses the same calculator key still holds it.
    for (int code : codes) {
        bool stillHeld = false;
        for (const QVector<int>& other : qAsConst(m_heldPcKeys))
            stillHeld = stillHeld || other.contains(code);
        if (!stillHeld)
            onGroupButtonReleased(code);
    }
}

void MainWindow::ReleaseHeldPcKeys()
{
    const QList<QVector<int>> held = m_heldPcKeys.values();
    m_heldPcKeys.clear();
    for (const QVector<int>& codes : held)
        for (int code : codes)
            onGroupButtonReleased(code);
}

void MainWindow::PressPcKeys(quint32 pcKey, const QVector<int>& codes)
{
    if (codes.isEmpty())
        return;
    m_heldPcKeys.insert(pcKey, codes);
    for (int code : codes)
        ClickPcKey(code);
}

namespace {
// The character a PC key types: its text, or for a key event that carries
// none (a synthesized one) the character of its Qt key, a letter in lower
// case unless Shift is held. The keypad's separator is the decimal point
// whatever the layout prints on it.
QChar TypedCharacter(const QKeyEvent* event)
{
    if ((event->modifiers() & Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Comma || event->key() == Qt::Key_Period))
        return QLatin1Char('.');
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace())
        return text.at(0);
    if (!text.isEmpty() || !keymap::IsTextKey(event->key()))
        return QChar();
    const QChar c(event->key());
    return (event->modifiers() & Qt::ShiftModifier) ? c : c.toLower();
}
} // namespace

bool MainWindow::TypePcCharacter(QKeyEvent* event, quint32 pcKey)
{
    const QChar c = TypedCharacter(event);
    if (c.isNull())
        return false;
    const keytext::Keys typed = m_typist.Feed(c);
    if (!typed.ok())
        LOG() << "nothing to type for" << QString(c);
    PressPcKeys(pcKey, typed.codes);
    ShowPendingName();
    return true;
}

void MainWindow::PressPcTableKey(quint32 pcKey, int code)
{
    if (!m_typist.Pending().isEmpty()) {
        if (code == keys::kDel || code == keys::kAC) {
            if (code == keys::kDel)
                m_typist.DropLast();
            else
                m_typist.Cancel();
            ShowPendingName();
            return;
        }
    }
    // What waits is typed as it stands, then the key; what follows starts
    // afresh (after = or a cursor move no number is being typed).
    QVector<int> codes = m_typist.Finish().codes;
    codes.append(code);
    m_typist.Reset();
    PressPcKeys(pcKey, codes);
    ShowPendingName();
}

void MainWindow::ShowPendingName()
{
    if (!m_pendingLabel)
        return;
    const QString pending = m_typist.Pending();
    m_pendingLabel->setText(pending);
    m_pendingLabel->setVisible(!pending.isEmpty());
    if (!pending.isEmpty())
        m_pendingLabel->raise();
}

void MainWindow::PlacePendingLabel()
{
    // Over the faceplate between the LCD window and the top row of keys.
    if (!m_pendingLabel)
        return;
    const QRect area = GetBtnRect(kPendingNameArea);
    m_pendingLabel->setGeometry(area);
    QFont font = m_pendingLabel->font();
    font.setPixelSize(qMax(8, area.height() * 2 / 3));
    m_pendingLabel->setFont(font);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Keys held when the window loses the keyboard never see their release.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        ReleaseHeldPcKeys();
        ShowPcKeysOnCaps(false);
    }
    QMainWindow::changeEvent(event);
}

int MainWindow::GetKeyBtnId(int key)
{
    return keymap::CodeOf(keymap::Layout::Classic, key);
}

// Debugger and machine state files --------------------------------------------

DebuggerWindow* MainWindow::OpenDebugger()
{
    DebugController* debug = m_emu ? m_emu->Debug() : nullptr;
    if (!debug)
        return nullptr;
    if (!m_debugger)
        m_debugger = new DebuggerWindow(*debug, this);
    m_debugger->show();
    m_debugger->raise();
    m_debugger->activateWindow();
    return m_debugger;
}

bool MainWindow::SaveState(const QString& path, QString* error)
{
    DebugController* debug = m_emu ? m_emu->Debug() : nullptr;
    if (!debug) {
        *error = tr("This machine has no state to save.");
        return false;
    }
    return debug->SaveState(path, error);
}

bool MainWindow::LoadState(const QString& path, QString* error)
{
    DebugController* debug = m_emu ? m_emu->Debug() : nullptr;
    if (!debug) {
        *error = tr("This machine cannot load a state.");
        return false;
    }
    const bool loaded = debug->LoadState(path, error);
    if (loaded && m_debugger)
        m_debugger->Refresh();
    return loaded;
}

void MainWindow::AskStateFile(bool save)
{
    const QString filter = tr("Machine states (*.%1)").arg(QLatin1String(machinestate::kExtension));
    const QString title = save ? tr("Save state") : tr("Load state");
    const QString path =
        save
            ? QFileDialog::getSaveFileName(
                  this, title,
                  QStringLiteral("machine.%1").arg(QLatin1String(machinestate::kExtension)), filter)
            : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (path.isEmpty())
        return;
    QString error;
    if (!(save ? SaveState(path, &error) : LoadState(path, &error)))
        QMessageBox::warning(this, title, error);
}
