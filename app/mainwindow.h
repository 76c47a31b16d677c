// The emulator's window: the calculator's faceplate scaled to the window's
// height, the LCD label over the faceplate's display window, the 50 key
// buttons over the printed key caps, and the emulator controller behind them.
//
// Every faceplate coordinate is shown at ratio = window height / 2039 and
// rounded as the integer part of value * ratio + 0.5. The window keeps the
// faceplate's aspect ratio: after a frame drag the width snaps to the scaled
// faceplate width.
#pragma once

#include <cstdint>

#include <QMainWindow>
#include <QPixmap>
#include <QRect>

class CEmuCpu;
class ImageButton;
class QButtonGroup;
class QLabel;
class QTimer;

namespace Ui {
class MainWindow;
}

// A rectangle on the full-size 929 x 2039 faceplate.
struct tRect
{
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

constexpr int kKeyCount = 50;
// The key caps on the faceplate; entry k - 1 is key code k.
extern const tRect BtnRectTable[kKeyCount];

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kFaceplateWidth = 929, kFaceplateHeight = 2039;
    static constexpr int kMinimumWidth = 306, kMinimumHeight = 671;
    static constexpr tRect kLcdWindow = {80, 375, 770, 312};
    static constexpr int kLcdRefreshMs = 10;
    static constexpr int kAboutHeight = 66;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Qt key code to key code 1..50; 0 for a key the calculator does not use.
    static int GetKeyBtnId(int key);

    // The current scale, for the tests and the diagnostics.
    double ScaledRatio() const { return m_scaledRatio; }
    int ScaledWidth() const { return m_scaledWidth; }
    int ScaledHeight() const { return m_scaledHeight; }
    int ResizeState() const { return m_resizeState; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private slots:
    void onGroupButtonClicked(int id);
    void onGroupButtonReleased(int id);
    QRect GetBtnRect(tRect btnRect);
    int GetScaledValue(int val);
    double GetScaledRatio(int height);
    void SetBtnLocation();
    void RefreshBtnsImage();
    void aboutDlg();
    void RefreshLCDWindow();

private:
    // The faceplate at the current scale, smoothly scaled from the full-size
    // picture; kept until the scale changes.
    const QPixmap& ScaledFaceplate();
    ImageButton* KeyButton(int id) const;
    void ShowReleased(int id, const QPixmap& faceplate);
    void PlaceLcdLabel();

    Ui::MainWindow* ui;
    QTimer* m_lcdTimer = nullptr;
    ImageButton* m_keyButtons[kKeyCount] = {};
    QButtonGroup* m_btnGroup = nullptr;
    QPixmap m_faceplate;
    QLabel* m_lcdLabel = nullptr;
    CEmuCpu* m_emu = nullptr;
    double m_scaledRatio;
    int32_t m_scaledWidth;
    int32_t m_scaledHeight;
    int32_t m_resizeState; // 0 idle, 1 frame button pressed, 3 resized while held
    QPixmap m_scaledFaceplate;
};
