#include "mainwindow.h"

#include "CEmuCpu.h"
#include "ImageButton.h"
#include "KeyTable.h"
#include "aboutdialog.h"
#include "platform/SystemMenu.h"
#include "ui_mainwindow.h"

#include <QButtonGroup>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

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

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_faceplate(),
      m_scaledRatio(0.32908288376655226), m_scaledWidth(kMinimumWidth),
      m_scaledHeight(kMinimumHeight), m_resizeState(0)
{
    m_faceplate.load(QStringLiteral(":/Images/Images/Emu.png"));
    ui->setupUi(this);
    setMaximumSize(kFaceplateWidth, kFaceplateHeight);
    setMinimumSize(m_scaledWidth, m_scaledHeight);
    setGeometry(QRect(0, 0, m_scaledWidth, m_scaledHeight));
    // A title bar with the system-menu icon, minimise and close, no maximise;
    // the frame stays resizable between the minimum and maximum sizes.
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(0, 0);

    m_lcdLabel = new QLabel(this, Qt::SubWindow);
    PlaceLcdLabel();

    m_lcdTimer = new QTimer(this);
    connect(m_lcdTimer, &QTimer::timeout, this, &MainWindow::RefreshLCDWindow);

    for (ImageButton*& button : m_keyButtons)
        button = new ImageButton(this);
    SetBtnLocation();
    m_btnGroup = new QButtonGroup(this);
    for (int id = 1; id <= kKeyCount; ++id)
        m_btnGroup->addButton(m_keyButtons[id - 1], id);
    connect(m_btnGroup, &QButtonGroup::idPressed, this, &MainWindow::onGroupButtonClicked);
    connect(m_btnGroup, &QButtonGroup::idReleased, this, &MainWindow::onGroupButtonReleased);

    // The controller loads the firmware and starts the machine, so the
    // calculator is already running when the window first shows.
    m_emu = new CEmuCpu;

    installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    m_lcdTimer->start(kLcdRefreshMs);
}

MainWindow::~MainWindow()
{
    for (ImageButton*& button : m_keyButtons) {
        delete button;
        button = nullptr;
    }
    delete m_btnGroup;
    m_btnGroup = nullptr;
    // The timer goes before the controller, so no refresh reaches a
    // controller that is closing.
    delete m_lcdTimer;
    m_lcdTimer = nullptr;
    delete m_lcdLabel;
    m_lcdLabel = nullptr;
    delete m_emu;
    m_emu = nullptr;
    delete ui;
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
}

const QPixmap& MainWindow::ScaledFaceplate()
{
    const QSize size(m_scaledWidth, m_scaledHeight);
    if (m_scaledFaceplate.size() != size && !m_faceplate.isNull())
        m_scaledFaceplate =
            m_faceplate.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_scaledFaceplate;
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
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
                resize(m_scaledWidth, m_scaledHeight);
                m_scaledRatio = m_scaledHeight / double(kFaceplateHeight);
                SetBtnLocation();
                PlaceLcdLabel();
                update();
                qDebug() << m_resizeState;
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
    qDebug() << "Up";
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::RightButton)
        qDebug() << "Right mouse click!" << Qt::endl;
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    uint32_t command = 0;
    if (!platform::ReadSystemCommand(eventType, message, &command))
        return false;
    qDebug() << "WM_SYSCOMMAND";
    qDebug() << command;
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
    dialog.setFixedSize(m_scaledWidth, kAboutHeight);
    dialog.move(pos());
    dialog.exec();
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
    button->SetPixmap(faceplate.copy(GetBtnRect(BtnRectTable[id - 1])));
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
    ImageButton* button = KeyButton(id);
    if (!button)
        return;
    // The key cap moved one pixel right and down, with a white line along
    // its right and bottom edges: the key looks pressed.
    const QRect place = GetBtnRect(BtnRectTable[id - 1]);
    QPixmap pressed(place.size());
    pressed.fill(Qt::white);
    const QPixmap cap =
        ScaledFaceplate().copy(place.x() - 1, place.y() - 1, place.width() - 1, place.height() - 1);
    {
        QPainter painter(&pressed);
        painter.drawPixmap(0, 0, cap);
    }
    button->SetPixmap(pressed);
    if (m_emu)
        m_emu->ProcessBtnKey(id);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    const int code = GetKeyBtnId(event->key());
    if (code != 0) {
        onGroupButtonClicked(code);
        return;
    }
    qDebug() << event->key();
    // Without the system-menu message the about box is on F1, the help key
    // of this desktop; F1 is no calculator key.
    if (!platform::kHasSystemMenuMessage && event->key() == Qt::Key_F1) {
        setEnabled(false);
        aboutDlg();
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    const int code = GetKeyBtnId(event->key());
    if (code != 0)
        onGroupButtonReleased(code);
}

int MainWindow::GetKeyBtnId(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keys::kDigit0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Space: return keys::kAC;     // AC
    case Qt::Key_Plus:                        // +
    case Qt::Key_Equal: return keys::kAdd;    // +
    case Qt::Key_Minus: return keys::kTan;    // tan
    case Qt::Key_Asterisk:                    // ON
    case Qt::Key_multiply: return keys::kOn;  // ON
    case Qt::Key_Period: return keys::kDot;   // decimal separator
    case Qt::Key_Slash:                       // ÷
    case Qt::Key_division: return keys::kDiv; // ÷
    case Qt::Key_A: return keys::kOptn;       // OPTN
    case Qt::Key_B: return keys::kDMS;        // π
    case Qt::Key_C: return keys::kCalc;       // CALC
    case Qt::Key_D: return keys::kSin;        // sin
    case Qt::Key_E: return keys::kCos;        // cos
    case Qt::Key_F: return keys::kUp;         // cursor pad, up
    case Qt::Key_M: return keys::kNeg;        // (−)
    case Qt::Key_X: return keys::kRPar;       // )
    case Qt::Key_Y: return keys::kSD;         // S⇔D
    case Qt::Key_Escape: return keys::kOn;    // ON
    case Qt::Key_Return:                      // =
    case Qt::Key_Enter: return keys::kEqu;    // =
    case Qt::Key_Delete: return keys::kDel;   // DEL
    case Qt::Key_Left: return keys::kVarX;    // x
    case Qt::Key_Up: return keys::kInv;       // x⁻¹
    case Qt::Key_Right: return keys::kRight;  // cursor pad, right
    case Qt::Key_Down: return keys::kDown;    // cursor pad, down
    case Qt::Key_Shift: return keys::kShift;  // SHIFT
    case Qt::Key_Alt: return keys::kAlpha;    // ALPHA
    case Qt::Key_F8: return keys::kMul;       // ×
    case Qt::Key_F9: return keys::kCalc;      // CALC
    default: return keys::kNull;
    }
}
