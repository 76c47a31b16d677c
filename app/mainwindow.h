// The emulator's window: the calculator's faceplate scaled to the window's
// height, the LCD label over the faceplate's display window, the 50 key
// buttons over the printed key caps, and the emulator controller behind them.
//
// Every faceplate coordinate is shown at ratio = window height / 2039 and
// rounded as the integer part of value * ratio + 0.5. The window keeps the
// faceplate's aspect ratio: after a frame drag (or, where the window system
// reports no frame drags, shortly after any resize) the width snaps to the
// scaled faceplate width. The faceplate, the key pictures and the LCD are
// drawn at the screen's device pixel ratio.
//
// The context menu (right click, or the Menu key) copies the screen or the
// last result, saves screenshots, pastes text as key clicks, chooses the key
// map and the zoom, keeps the window on top, resets the memory and opens the
// about box. The window's place and size, the key map and "Always on top"
// are kept in the user's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QRect>

#include "EmuController.h"
#include "KeyMap.h"
#include "KeyText.h"

class FrameLimiter;
class ImageButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QLabel;
class DebuggerWindow;
class QMenu;
class QTextBrowser;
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
    // The largest zoom, 200% of the faceplate.
    static constexpr int kMaximumWidth = 2 * kFaceplateWidth;
    static constexpr int kMaximumHeight = 2 * kFaceplateHeight;
    static constexpr tRect kLcdWindow = {80, 375, 770, 312};
    // Where the letters of a name being typed show, below the LCD window.
    static constexpr tRect kPendingNameArea = {265, 735, 400, 80};
    // The LCD is drawn when the display changes, at most once per this
    // many ms.
    static constexpr int kLcdRefreshMs = 10;
    static constexpr int kAboutHeight = 66;
    // How long after the last resize the width snaps where the window system
    // reports no frame drag.
    static constexpr int kSnapDelayMs = 150;
    // How long the full-size faceplate is kept after the last scaling.
    static constexpr int kFaceplateKeepMs = 2000;
    // The pointer this near the window's edge may be dragging the frame;
    // the snap waits at most this many delays for it to leave.
    static constexpr int kEdgeZone = 12;
    static constexpr int kSnapWaitsMax = 20;
    // Zoom entries, percent of the start size 306 x 671.
    static constexpr int kZoomPercents[] = {100, 125, 150, 200, 250, 300};
    // Room kept for the window manager's frame before the window has one.
    static constexpr int kFrameAllowance = 40;

    // What a screenshot shows.
    enum class Shot { LcdFullSize, LcdAsShown, Window };

    // Makes the window's controller from the start options; the window
    // calls it once, in its constructor, after the key buttons.
    using ControllerFactory = std::function<std::unique_ptr<EmuController>(const EmuStartOptions&)>;
    // The factory that windows constructed from now on use; an empty one
    // brings back the default, which makes a CEmuCpu. The window tests put
    // their stand-in controller here.
    static void SetControllerFactory(ControllerFactory factory);

    // The built-in firmware, its memory kept in the user's data folder.
    explicit MainWindow(QWidget* parent = nullptr);
    MainWindow(const EmuStartOptions& options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Where the calculator's memory is kept while the window is closed.
    static QString DefaultMemoryPath();

    // Qt key code to key code 1..50 in the Classic map; 0 for a key the
    // calculator does not use.
    static int GetKeyBtnId(int key);

    keymap::Layout KeyMap() const { return m_keyMap; }
    void SetKeyMap(keymap::Layout layout);
    QMenu* ContextMenu() const { return m_contextMenu; }

    // The context menu's operations. Those that can fail say why in
    // *error (a message for the user) and return false.
    void CopyScreen();
    QImage Screenshot(Shot shot);
    bool SaveScreenshot(Shot shot, const QString& path, QString* error);
    // The last result to the clipboard, as the display shows it or with all
    // its 16 digits; false when there is none.
    bool CopyResult(bool fullPrecision = false);
    // Types the text as key clicks, played in turn by the controller (the
    // first at once), or types nothing and says which character it cannot
    // type.
    bool TypeText(const QString& text, QString* error);
    // The window's size at a zoom (percent of the start size).
    static int ZoomHeight(int percent);
    static QSize ZoomSize(int percent);
    // The screen area a window may use (the screen's available geometry,
    // in its logical pixels); replaceable, for the tests of the fitting.
    using tAvailableArea = std::function<QRect(const QWidget* window)>;
    static void SetAvailableArea(tAvailableArea area);
    QRect AvailableArea() const;
    // True when the window at this zoom, with its frame, fits the area.
    bool ZoomFits(int percent) const;
    // Sizes the window to a zoom entry, keeping the frame on the screen;
    // false (nothing done) when it does not fit.
    bool SetZoom(int percent);
    // The next larger (+1) or smaller (-1) entry that fits.
    void StepZoom(int direction);
    // The largest size with the faceplate's aspect ratio, at most `wanted`'s
    // height, whose frame fits the area.
    QSize FittedSize(int wantedHeight) const;
    // The help window (F1): the key maps and the keys' functions.
    void ShowHelp();
    // Where Save screenshot opens: the last folder used, else Pictures.
    static QString ScreenshotFolder();
    QString HelpText() const;
    // Holding Ctrl shows each key's PC key on its cap.
    void ShowPcKeysOnCaps(bool shown);
    void SetAlwaysOnTop(bool onTop);
    void ResetMemory();
    // The debugger window beside the calculator (made once, then shown
    // again); null when the controller has no debugger's side.
    DebuggerWindow* OpenDebugger();
    DebuggerWindow* Debugger() const { return m_debugger; }
    // Machine state files, through the controller; a message in *error
    // when it fails.
    bool SaveState(const QString& path, QString* error);
    bool LoadState(const QString& path, QString* error);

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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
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

    void SnapWidth();
    void PasteClipboard();
    void CopyResultOrSay(bool fullPrecision);
    void AskSaveScreenshot(Shot shot);
    void AskResetMemory();
    void AskStateFile(bool save);

private:
    // The faceplate at the current scale and device pixel ratio, smoothly
    // scaled from the full-size picture; kept until the scale changes.
    const QPixmap& ScaledFaceplate();
    // A rectangle of the window in the device pixels of ScaledFaceplate.
    QRect DevicePixels(const QRect& rect) const;
    ImageButton* KeyButton(int id) const;
    // The pressed picture of key `id`; false when there is no such key.
    bool ShowPressed(int id);
    // A key typed on the PC keyboard: shown pressed and clicked; the
    // controller plays it in its turn.
    void ClickPcKey(int code);
    void ShowReleased(int id, const QPixmap& faceplate);
    void PlaceLcdLabel();
    void BuildContextMenu();
    void OpenContextMenu(const QPoint& globalPos);
    void OpenContextMenuFromKeyboard();
    void UpdateMenuChecks();
    void RefreshKeyTooltips();
    void RestoreSettings();
    // Margins of the window manager's frame (an allowance before it exists).
    QSize FrameExtra() const;
    // Resizes keeping the frame's top-left corner where it is.
    void ResizeKeepingFrame(const QSize& size);
    void SaveSettings() const;
    void ReleaseHeldPcKeys();
    // The PC map: a key that stands for a character goes through the
    // converter; false for any other key.
    bool TypePcCharacter(QKeyEvent* event, quint32 pcKey);
    // A key of the PC map's table (Enter, the arrows, ...): what waits to
    // become a name is typed first; Backspace and Escape take it back.
    void PressPcTableKey(quint32 pcKey, int code);
    void PressPcKeys(quint32 pcKey, const QVector<int>& codes);
    void ShowPendingName();
    void PlacePendingLabel();
    void Tell(const QString& title, const QString& text);

    Ui::MainWindow* ui;
    FrameLimiter* m_lcdFrames = nullptr; // owned
    ImageButton* m_keyButtons[kKeyCount] = {};
    QButtonGroup* m_btnGroup = nullptr;
    QImage m_faceplate; // the full-size picture while a scale may need it
    bool m_faceplateMissing = false;
    QTimer* m_faceplateDrop = nullptr;
    QLabel* m_lcdLabel = nullptr;
    EmuController* m_emu = nullptr; // owned
    double m_scaledRatio;
    int32_t m_scaledWidth;
    int32_t m_scaledHeight;
    int32_t m_resizeState; // 0 idle, 1 frame button pressed, 3 resized while held
    QPixmap m_scaledFaceplate;

    keymap::Layout m_keyMap = keymap::Layout::PC;
    // The calculator keys each held PC key pressed, by the PC key's scan
    // code: its release releases them whatever the modifiers did since.
    QHash<quint32, QVector<int>> m_heldPcKeys;
    // The PC map's typed characters, read as names; the letters of a name
    // not yet whole are shown over the faceplate below the LCD.
    keytext::Typist m_typist{keymap::MnemonicOf};
    QLabel* m_pendingLabel = nullptr;
    QTextBrowser* m_help = nullptr;
    QList<QLabel*> m_capCaptions;
    QString m_imagePath; // the program image of --image, empty: the built-in one
    QTimer* m_snapTimer = nullptr;
    int m_snapWaits = 0; // delays the snap has waited for the pointer
    QMenu* m_contextMenu = nullptr;
    QList<QAction*> m_debugActions;
    DebuggerWindow* m_debugger = nullptr; // owned, made on first use
    QActionGroup* m_keyMapGroup = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_alwaysOnTop = nullptr;
    bool m_menuKeyDown = false; // the Menu key is held: its release opens the menu
};
