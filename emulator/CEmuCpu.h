// The emulator controller: the one object through which the front panel
// (and the headless runner) drives the emulated calculator. It owns the
// machine container, loads the firmware into it, starts, stops and restarts
// it, turns key codes into key presses and composes the LCD picture.
//
// Every operation runs on the GUI thread; the machine itself runs on the
// container's worker thread.
#pragma once

#include <cstdint>

#include <QImage>

class CIce;
class QLabel;

class CEmuCpu
{
public:
    CEmuCpu();
    virtual ~CEmuCpu();

    CEmuCpu(const CEmuCpu&) = delete;
    CEmuCpu& operator=(const CEmuCpu&) = delete;

    // Start-up and shut-down.
    void LoadROMCode();
    void SVFreeRun();
    int InitialStatus();
    int DownLoadInfoToICE();
    void Close();

    // Keys: a code 1..50 of the front-panel numbering; 35 is ON.
    void ProcessBtnKey(int keyCode);

    // The LCD picture: the cell table is built once, then every refresh
    // decodes display RAM and paints the enabled cells that are on.
    void LoadImage();
    void BuildDotTable();
    void BuildIconRow();
    void DecodeLCDRam();
    void PaintLCD(QLabel* label, double ratio);
    // The picture PaintLCD hands to its label, for callers without a label.
    QImage ComposeLCD(double ratio);

    // The machine, for the headless runner and the tests (null after Close).
    CIce* Machine() const { return machine; }

private:
    void RestartKeepingRam();
    void SaveDataRam();
    void RestoreDataRam();

    CIce* machine = nullptr;
    uint8_t* savedDataMemory = nullptr;
    bool downloadPending = false;
};
