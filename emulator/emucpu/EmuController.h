// What the window asks of the emulator controller: keys in, the LCD picture
// and the last result out, and a cold start. CEmuCpu is the controller; the
// window tests put a stand-in of their own behind the same calls, so a call
// the window starts to make is a compile error in a stand-in that lacks it.
//
// Every call comes from the GUI thread.
#pragma once

#include <QImage>
#include <QString>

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

class EmuController
{
public:
    // How long a key press holds its key (ms).
    static constexpr int kKeyPressMs = 50;
    // How long every key is up between two typed keys (ms).
    static constexpr int kKeyGapMs = 50;

    // Destroying the controller stops the machine (and keeps its memory
    // where the start options asked for it).
    virtual ~EmuController() = default;

    // A key code 1..50 of the front-panel numbering (keys::Code); 35 is ON.
    // Never blocks: the click is held kKeyPressMs in its turn.
    virtual void ProcessBtnKey(int keyCode) = 0;
    // True while a clicked key is held, a typing gap lasts or clicks are
    // waiting.
    virtual bool KeysPending() const = 0;

    // Gives the label the LCD picture at `ratio` (window height / 2039), at
    // the label's device pixel ratio; an unchanged picture is not set again.
    virtual void PaintLCD(QLabel* label, double ratio) = 0;
    // The LCD picture at `ratio` in pixels, for screenshots.
    virtual QImage ComposeLCD(double ratio) = 0;

    // The last result with all its digits, or an empty string when there
    // is none to give.
    virtual QString ResultText() const = 0;

    // Starts cold: data memory cleared, as at the first power-up.
    virtual void ResetMemory() = 0;

protected:
    EmuController() = default;
    EmuController(const EmuController&) = delete;
    EmuController& operator=(const EmuController&) = delete;
};
