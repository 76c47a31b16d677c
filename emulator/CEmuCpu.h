// The emulator controller: the one object through which the front panel
// (and the headless runner) drives the emulated calculator. It owns the
// machine container, loads the firmware into it, starts, stops and restarts
// it, turns key codes into key presses and composes the LCD picture.
//
// Every operation runs on the GUI thread; the machine itself runs on the
// container's worker thread.
#pragma once

#include <array>
#include <cstdint>

#include <QImage>
#include <QString>

class CIce;
class QLabel;

class CEmuCpu
{
public:
    // The built-in program image.
    static constexpr const char* kImagePath = ":/Images/Images/Demo.kxm";
    // How long a key press holds its key (ms).
    static constexpr int kKeyPressMs = 50;
    // Size of the data memory kept across the ON key: common RAM, then
    // banks 0..63 of banked RAM, one byte per cell.
    static constexpr int kSavedDataBytes = 0x8800;
    static constexpr int kSavedBanks = 64;

    CEmuCpu();
    // The same with another program image, a resource or a file, in place
    // of the built-in one.
    explicit CEmuCpu(const QString& imagePath);
    // The same with a caller-driven machine (CIce::SetCallerDriven): start-up
    // and the ON key leave it running without a worker thread, and the caller
    // runs its passes.
    CEmuCpu(const QString& imagePath, bool callerDriven);
    virtual ~CEmuCpu();

    CEmuCpu(const CEmuCpu&) = delete;
    CEmuCpu& operator=(const CEmuCpu&) = delete;

    // Start-up and shut-down.
    void LoadROMCode();
    void SVFreeRun();
    int InitialStatus();
    int DownLoadInfoToICE();
    void Close();

    // Keys: a code 1..50 of the front-panel numbering; 35 is ON. A matrix
    // key is held for kKeyPressMs (the GUI thread sleeps through
    // HostClock::SleepMs) and then released; ON restarts the machine keeping
    // its data memory. Codes outside 1..50 are ignored, and so is every key
    // but ON while the CPU sleeps. On the virtual clock the hold passes at
    // once, so the worker may never see the key: a caller that needs the
    // firmware to see it steps the machine between PressKey and ReleaseKey
    // (CIce::RunPasses) instead.
    void ProcessBtnKey(int keyCode);
    // The two halves of a matrix key's press, for callers that hold a key
    // themselves (the headless runner steps the machine between them):
    // PressKey adds the key to the pressed-key list, ReleaseKey posts its
    // release, which the next pass of the machine loop takes. Both return
    // false, doing nothing, for ON, for codes outside 1..50 and after Close.
    bool PressKey(int keyCode);
    bool ReleaseKey(int keyCode);

    // The LCD picture: the cell table is built once, then every refresh
    // decodes display RAM and paints the enabled cells that are on.
    // PaintLCD hands the label the picture only when it has changed
    // (display RAM, the sleep blanking or the ratio).
    void LoadImage();
    void BuildDotTable();
    void BuildIconRow();
    void DecodeLCDRam();
    void PaintLCD(QLabel* label, double ratio);
    // The picture PaintLCD hands to its label, for callers without a label.
    QImage ComposeLCD(double ratio);

    // The machine, for the headless runner and the tests (null after Close).
    CIce* Machine() const { return machine; }
    const QString& ImagePath() const { return imagePath; }
    // True while data memory is kept for the next ON (only after an ON whose
    // download failed).
    bool HasSavedDataMemory() const { return savedDataMemory != nullptr; }

private:
    void RestartKeepingRam();
    void SaveDataRam();
    void RestoreDataRam();

    CIce* machine = nullptr;
    uint8_t* savedDataMemory = nullptr; // kSavedDataBytes, owned
    bool downloadPending = false;
    QString imagePath;
    // What PaintLCD last gave a label: the label (compared, never
    // dereferenced), the ratio, the pixmap's cache key and display RAM as
    // the picture read it.
    using LcdPages = std::array<std::array<int32_t, 192>, 8>;
    const QLabel* shownLabel = nullptr;
    double shownRatio = 0.0;
    qint64 shownPixmapKey = 0;
    LcdPages shownPages{};
};
