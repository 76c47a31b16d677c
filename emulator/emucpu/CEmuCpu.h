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

#include "CLCDRam.h"
#include "DebugController.h"
#include "EmuController.h"

#include <debug/CDebugger.h>

class CClickQueue;
class CIce;
class QObject;
namespace KeptMemory {
struct ImageIdentity;
}

class CEmuCpu final : public EmuController, public DebugController
{
public:
    // The built-in program image: the calculator's firmware (assembled
    // from firmware/calc into calculator.kxm and compiled in under this name).
    static constexpr const char* kBuiltInImagePath = ":/Images/Images/Demo.kxm";
    // Size of the data memory kept across the ON key: common RAM, then
    // banks 0..63 of banked RAM, one byte per cell.
    static constexpr int kSavedDataBytes = 0x8800;
    static constexpr int kSavedBanks = 64;
    // The most bytes a program image may have: program memory's 0x40000 words.
    static constexpr qint64 kMaxImageBytes = 0x80000;

    // Why bytes of this count cannot be a program image (none, an odd number, more than
    // program memory holds), or an empty string when they can.
    static QString ImageProblem(qint64 bytes)
    {
        if (bytes == 0)
            return QStringLiteral("the image is empty");
        if (bytes % 2)
            return QStringLiteral("the image has an odd number of bytes (%1): it is no "
                                  "sequence of 16-bit words")
                .arg(bytes);
        if (bytes > kMaxImageBytes)
            return QStringLiteral("the image has %1 bytes, more than program memory holds (%2)")
                .arg(bytes)
                .arg(kMaxImageBytes);
        return QString();
    }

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
    ~CEmuCpu() override;

    CEmuCpu(const CEmuCpu&) = delete;
    CEmuCpu& operator=(const CEmuCpu&) = delete;

    // Start-up and shut-down.
    void LoadROMCode();
    void SVFreeRun();
    int InitialStatus();
    int DownLoadInfoToICE();
    // Loads a program image, little-endian words, into program memory (what the download does
    // once it has the bytes; `imageWords` is the word count of the whole image, for the log).
    // Not to be confused with LoadImage, which loads the LCD's pictures.
    int DownLoadProgram(const QByteArray& bytes, qint64 imageWords);
    void Close();

    // Keys: a code 1..50 of the front-panel numbering; 35 is ON. A click
    // never blocks: it is queued and played in its turn (CClickQueue). A
    // matrix key is held for kKeyPressMs, timed on the host clock by a timer
    // on this thread, then released; the next click follows at once, or,
    // for the same key again, once it has been up for kKeyUpMs. ON
    // restarts the machine keeping its data memory, at once when nothing is
    // held or waiting, else in its turn. Codes outside 1..50 are ignored,
    // and so is every key but ON whose turn comes while the CPU sleeps.
    //
    // On the virtual clock (and on a thread without an event loop) nothing
    // is timed: the caller moves the clock and calls PlayClicks. A caller
    // that steps the machine itself holds keys with PressKey and ReleaseKey
    // and runs the passes between them (CIce::RunPasses).
    void ProcessBtnKey(int keyCode) override;
    // Types keys (keytext::Parse of pasted text): each a click as above, so
    // that the firmware sees "1 0 0" as three keys, not as 1 and a long 0.
    void TypeKeys(const QVector<int>& keyCodes) override;
    // True while a clicked key is held, a key waits to be up long enough or
    // clicks are waiting.
    bool KeysPending() const override;
    // Plays the clicks that are due at the host clock's reading.
    void PlayClicks();
    // The host-clock reading at which the held key is released or the
    // wait for a key to be up long enough ends (0: neither).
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
    void ResetMemory() override;

    // For the built-in firmware, recognised by its signature in bank 0, the
    // last result Ans with all its 16 digits (calcresult::NumberText:
    // "46", "-0.3333333333333333", "1.219326311126353E17"); an empty
    // string for another program or while the signature is not intact.
    QString ResultText() const override;
    // The last result as the display shows it, in the setup's number format
    // (calcresult::ShownText: "5.105170186"); empty as ResultText is.
    QString ShownResultText() const override;
    QString DisplayText() const override;

    // The LCD picture: the cell table is built once (LoadImage: the dot and
    // icon pictures, not the program), then every refresh decodes display
    // RAM and paints the enabled cells that are on.
    // PaintLCD hands the label the picture only when it has changed
    // (display RAM, the sleep blanking or the ratio).
    void LoadImage();
    void BuildDotTable();
    void BuildIconRow();
    void DecodeLCDRam();
    void PaintLCDView(LcdView& view, double ratio) override;
    // The picture PaintLCD hands to its label, for callers without a label.
    QImage ComposeLCD(double ratio) override;
    // The display drawn when it changes: `callback` is called on this
    // thread, through its event loop, after what the LCD shows may have
    // changed (display RAM, the display controller's state, the sleep that
    // blanks the picture). Changes are coalesced: after one call the next
    // comes only for a change made after PaintLCD (or ComposeLCD) has read
    // the display again. An empty callback stops the calls.
    void SetDisplayChangedCallback(std::function<void()> callback) override;

    // The debugger's side (DebugController.h): the machine loop asks this
    // controller's one CDebugger; the worker loop is held and let go with
    // CIce::PauseLoop and ResumeLoop.
    DebugController* Debug() override { return this; }
    CDebugger& Debugger() override { return debugger; }
    bool Pause() override;
    void Continue() override;
    bool IsStopped() const override;
    CIce* StandingMachine() override;
    bool SaveState(const QString& path, QString* error) override;
    bool LoadState(const QString& path, QString* error) override;

    // The machine, for the headless runner and the tests (null after Close).
    CIce* Machine() const { return machine; }
    const QString& ImagePath() const { return imagePath; }
    const QString& MemoryPath() const { return memoryPath; }
    // True while data memory is kept for the next ON (only after an ON whose
    // download failed).
    bool HasSavedDataMemory() const { return savedDataMemory != nullptr; }

private:
    CDebugger debugger; // outlives the machine, which asks it
    // Bank 0 (calcresult::kBank0Bytes), read between two passes.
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
    // On the thread that changed the display: posts DisplayChanged.
    static void NoticeDisplayChange(void* controller);
    void DisplayChanged();

    CIce* machine = nullptr;
    uint8_t* savedDataMemory = nullptr; // kSavedDataBytes, owned
    bool downloadPending = false;
    QString imagePath;
    QString memoryPath;
    bool fresh = false;
    // The identity of the last image downloaded (invalid before the first),
    // hashed from its bytes when first asked for.
    KeptMemory::ImageIdentity ImageIdentity();
    QByteArray downloadedImage; // the bytes the hash is made of
    bool imageDownloaded = false;
    QByteArray imageSha256; // empty until hashed
    uint32_t imageSize = 0;
    CClickQueue* clicks = nullptr; // owned
    std::function<void()> displayChanged;
    QObject* displayContext = nullptr; // owned; receives the posted calls
    CLCDRam::Listener displayListener{};
    QByteArray imageBytes; // the image when the caller gave its bytes
    bool haveImageBytes = false;
    // What PaintLCD last gave a view: its target (compared, never
    // dereferenced), the ratio, the picture's key and display RAM as the
    // picture read it.
    using LcdPages = std::array<std::array<int32_t, 192>, 8>;
    const void* shownTarget = nullptr;
    double shownRatio = 0.0;
    qint64 shownPixmapKey = 0;
    LcdPages shownPages{};
};
