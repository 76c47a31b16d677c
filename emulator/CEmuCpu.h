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
#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

class CClickQueue;
class CIce;
class QLabel;

// How the controller starts.
struct EmuStartOptions
{
    QString imagePath;  // empty: the built-in image
    QString memoryPath; // file of the kept memory; empty: none
    bool fresh = false; // start cold, ignoring the file
    // The caller runs the machine's passes (CIce::SetCallerDriven): for the
    // headless runner and the tests.
    bool callerDriven = false;
};

class CEmuCpu
{
public:
    // The built-in program image.
    static constexpr const char* kImagePath = ":/Images/Images/Demo.kxm";
    // How long a key press holds its key (ms).
    static constexpr int kKeyPressMs = 50;
    // How long every key is up between two typed keys (ms).
    static constexpr int kKeyGapMs = 50;
    // Size of the data memory kept across the ON key: common RAM, then
    // banks 0..63 of banked RAM, one byte per cell.
    static constexpr int kSavedDataBytes = 0x8800;
    static constexpr int kSavedBanks = 64;

    CEmuCpu();
    // The same with another program image, a resource or a file, in place
    // of the built-in one.
    explicit CEmuCpu(const QString& imagePath);
    // Start-up with a kept memory: after the download and the reset the
    // data memory saved in the file is restored before the first run, when
    // the file is whole and was saved by this very image (so the firmware
    // starts warm, as after ON); Close saves it again once the loop has
    // stopped. A missing, damaged, truncated or other-image file is ignored
    // with one diagnostic line, and so is the file with `fresh`. The
    // window's file is KeptMemory::DefaultPath(), "memory.kv9m" in the
    // user's application data folder.
    explicit CEmuCpu(const EmuStartOptions& options);
    // The same with a caller-driven machine (CIce::SetCallerDriven): start-up
    // and the ON key leave it running without a worker thread, and the caller
    // runs its passes.
    CEmuCpu(const QString& imagePath, bool callerDriven);
    // The same with the image's bytes, read once by the caller: every download (the first,
    // and each ON) takes them, and nothing is read from a file. `imageName` is what
    // ImagePath() reports.
    CEmuCpu(const QString& imageName, const QByteArray& imageBytes, bool callerDriven);
    virtual ~CEmuCpu();

    CEmuCpu(const CEmuCpu&) = delete;
    CEmuCpu& operator=(const CEmuCpu&) = delete;

    // Start-up and shut-down.
    void LoadROMCode();
    void SVFreeRun();
    int InitialStatus();
    int DownLoadInfoToICE();
    // Loads a program image, little-endian words, into program memory (what the download does
    // once it has the bytes; `imageWords` is the word count of the whole image, for the log).
    int DownLoadImage(const QByteArray& bytes, qint64 imageWords);
    void Close();

    // Keys: a code 1..50 of the front-panel numbering; 35 is ON. A click
    // never blocks: it is queued and played in its turn (CClickQueue). A
    // matrix key is held for kKeyPressMs, timed on the host clock by a timer
    // on this thread, then released; the next click follows at once. ON
    // restarts the machine keeping its data memory, at once when nothing is
    // held or waiting, else in its turn. Codes outside 1..50 are ignored,
    // and so is every key but ON whose turn comes while the CPU sleeps.
    //
    // On the virtual clock (and on a thread without an event loop) nothing
    // is timed: the caller moves the clock and calls PlayClicks. A caller
    // that steps the machine itself holds keys with PressKey and ReleaseKey
    // and runs the passes between them (CIce::RunPasses).
    void ProcessBtnKey(int keyCode);
    // Types keys (keytext::Parse of pasted text): each a click as above,
    // with every key up for kKeyGapMs between two of them, so that the
    // firmware sees "1 0 0" as three keys, not as 1 and a long 0.
    void TypeKeys(const QVector<int>& keyCodes);
    // True while a clicked key is held, a typing gap lasts or clicks are
    // waiting.
    bool KeysPending() const;
    // Plays the clicks that are due at the host clock's reading.
    void PlayClicks();
    // The host-clock reading at which the held key is released or the
    // typing gap ends (0: neither).
    int64_t ClickReleaseDue() const;
    // Called, on this thread, each time the queue drains: its last click
    // played (the key's release posted, or ON's restart done), nothing
    // waiting.
    void SetKeysDrainedCallback(std::function<void()> callback);
    // The two halves of a matrix key's press, for callers that hold a key
    // themselves (the headless runner steps the machine between them):
    // PressKey adds the key to the pressed-key list, ReleaseKey posts its
    // release, which the next pass of the machine loop takes. Both return
    // false, doing nothing, for ON, for codes outside 1..50 and after Close.
    bool PressKey(int keyCode);
    bool ReleaseKey(int keyCode);

    // Starts cold at run time: the waiting clicks are dropped, the machine
    // is initialized, the image downloaded anew and data memory cleared, as
    // at the first power-up.
    void ResetMemory();

    // For the built-in firmware, recognised by its signature in bank 0, the
    // last result Ans with all its 16 digits (calcresult::NumberText:
    // "46", "-0.3333333333333333", "1.219326311126353E17"); an empty
    // string for another program or while the signature is not intact.
    QString ResultText() const;
    // The last result as the display shows it, in the setup's number format
    // (calcresult::ShownText: "5.105170186"); empty as ResultText is.
    QString ShownResultText() const;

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
    const QString& MemoryPath() const { return memoryPath; }
    // True while data memory is kept for the next ON (only after an ON whose
    // download failed).
    bool HasSavedDataMemory() const { return savedDataMemory != nullptr; }

private:
    // Bank 0 from 0x80 up to the setup (calcresult::kBank0SetupBytes).
    bool ReadBank0(uint8_t* bank0) const;
    void Start(bool callerDriven);
    void RestartKeepingRam();
    void SaveDataRam();
    void RestoreDataRam();
    // The data memory as ON keeps it, from the stopped machine.
    QByteArray ReadDataMemory() const;
    void WriteDataMemory(const QByteArray& bytes);
    void RestoreKeptMemory();
    void SaveKeptMemory();

    CIce* machine = nullptr;
    uint8_t* savedDataMemory = nullptr; // kSavedDataBytes, owned
    bool downloadPending = false;
    QString imagePath;
    QString memoryPath;
    bool fresh = false;
    // The identity of the last image downloaded (empty before the first).
    QByteArray imageSha256;
    uint32_t imageSize = 0;
    CClickQueue* clicks = nullptr; // owned
    QByteArray imageBytes;         // the image when the caller gave its bytes
    bool haveImageBytes = false;
    // What PaintLCD last gave a label: the label (compared, never
    // dereferenced), the ratio, the pixmap's cache key and display RAM as
    // the picture read it.
    using LcdPages = std::array<std::array<int32_t, 192>, 8>;
    const QLabel* shownLabel = nullptr;
    double shownRatio = 0.0;
    qint64 shownPixmapKey = 0;
    LcdPages shownPages{};
};
