// What the window asks of the emulator controller: keys in, the LCD picture
// and the last result out, and a cold start. CEmuCpu is the controller; the
// window tests put a stand-in of their own behind the same calls, so a call
// the window starts to make is a compile error in a stand-in that lacks it.
//
// Every call comes from the GUI thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

class DebugController;
class LcdView;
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
    // The image's bytes, read once by the caller (imagePath names them):
    // every download, the first and each ON, takes them.
    QByteArray imageBytes{};
    bool haveImageBytes = false;
};

class EmuController
{
public:
    // How long a key press holds its key (ms).
    static constexpr int kKeyPressMs = 50;
    // How long a key is up at least between two clicks of it (ms): the
    // firmware, which rests 10 ms between two scans while a key is held,
    // then sees it released.
    static constexpr int kKeyUpMs = 15;

    // Destroying the controller stops the machine (and keeps its memory
    // where the start options asked for it).
    virtual ~EmuController() = default;

    // A key code 1..50 of the front-panel numbering (keys::Code); 35 is ON.
    // Never blocks: the click is held kKeyPressMs in its turn, and the same
    // key again goes down only after kKeyUpMs up. The controller's queue is
    // the one pacing of clicks: the window adds none of its own.
    virtual void ProcessBtnKey(int keyCode) = 0;
    // Clicks of the keys, one after another, as above (pasted text).
    virtual void TypeKeys(const QVector<int>& keyCodes) = 0;
    // True while a clicked key is held, a key waits to be up long enough or
    // clicks are waiting.
    virtual bool KeysPending() const = 0;

    // Gives the label the LCD picture at `ratio` (window height / 2039), at
    // the label's device pixel ratio; an unchanged picture is not set again.
    // Through PaintLCDView on a view of the label; defined in
    // kv9emucpu_widgets (LcdLabel.cpp), the one part that needs widgets.
    void PaintLCD(QLabel* label, double ratio);
    // The same on any view (LcdView.h): the controller's side, widget-free.
    virtual void PaintLCDView(LcdView& view, double ratio) = 0;
    // The LCD picture at `ratio` in pixels, for screenshots.
    virtual QImage ComposeLCD(double ratio) = 0;
    // Calls `callback` (on the GUI thread, through its event loop) after
    // what the LCD shows may have changed; no further call until the
    // picture has been painted or composed again. Empty: no calls.
    virtual void SetDisplayChangedCallback(std::function<void()> callback) = 0;

    // The last result with all its digits, or an empty string when there
    // is none to give.
    virtual QString ResultText() const = 0;
    // The last result as the display shows it (10 digits in the setup's
    // number format), or an empty string as above.
    virtual QString ShownResultText() const = 0;
    // What the display says, for a screen reader: "off" while the calculator
    // is off (the display blank), else its entry and its last result as
    // text; empty when the program is not the built-in firmware.
    virtual QString DisplayText() const = 0;

    // Starts cold: data memory cleared, as at the first power-up.
    virtual void ResetMemory() = 0;

    // The debugger's side of the controller (DebugController.h); null for a
    // controller that has none.
    virtual DebugController* Debug() { return nullptr; }

protected:
    EmuController() = default;
    EmuController(const EmuController&) = delete;
    EmuController& operator=(const EmuController&) = delete;
};
