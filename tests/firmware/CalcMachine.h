// The calculator firmware on the emulated machine, as the headless runner
// drives it: the emulator controller loads the firmware image, and this
// thread runs the passes of the machine loop (each takes a posted key
// release, drives the held keys' lines into the ports, executes one
// instruction or one wake-up test, and lets the display controller sample
// its bus lines).
//
// Host time is a virtual clock that moves a fixed step per pass, so the
// timers (one count per 30 microseconds) and the 50 ms key press run the
// same way on every run. A key press is what a click gives: the key held
// for 50 ms, then released.
#pragma once

#include <CCpu.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEmuCpu;
class CIce;

namespace fwcalc {

class CalcMachine
{
public:
    // Nanoseconds of host time per pass of the machine loop: an instruction
    // a microsecond, about the pace of the chip itself.
    static constexpr int64_t kPassNanoseconds = 1000;
    static constexpr int64_t kPressNanoseconds = 50000000;

    CalcMachine();
    ~CalcMachine();

    // The firmware image as assembled, and a file holding it.
    static const std::vector<uint16_t>& Image();
    static const QString& ImageFile();
    static int64_t Symbol(const std::string& name);

    // Starts the machine as the window does and runs until the firmware
    // waits for a key; with a file, its kept memory is restored (when it
    // fits the image) and saved again by PowerOff.
    void PowerUp(const QString& memoryPath = QString());
    // Closes the machine as the window does.
    void PowerOff();
    CEmuCpu& Emu() { return *emu_; }
    // A click on the key (a name of the key table): 50 ms held, released,
    // then run until the firmware waits again. False if the key name is
    // unknown or the firmware did not come back to its wait.
    bool Press(const std::string& name);
    // The key goes down and stays down until Release (which posts the
    // release for the next pass).
    bool Hold(const std::string& name);
    void Release();
    // Presses the keys of a space-separated list in turn.
    bool PressKeys(const std::string& names);
    // The ON key: restart at address 0 with common RAM and banks 0..63 kept.
    void On();
    // Passes until, with no key held, the CPU sleeps or idles waiting for a
    // key (a port-A wake enabled); false after the limit.
    bool RunUntilWaiting(int64_t maxPasses = 20000000);
    // Runs for the given host time.
    void RunFor(int64_t nanoseconds);

    // The display as the picture shows it: blank while the CPU sleeps with
    // MS1 = 0.
    int Cell(int page, int column) const;
    bool DisplayBlank() const;
    int RunState() const;

    // Instructions of the longest key event so far (from the event's first
    // instruction to its return into the main loop).
    int64_t LongestEvent() const { return longestEvent_; }
    int64_t LastEvent() const { return lastEvent_; }
    void ResetEventCount() { longestEvent_ = lastEvent_ = 0; }

    CCpu& Cpu();
    const CCpu& Cpu() const;
    int Banked(int bank, int offset) const;
    // Writes the cell of bank 0 at the data address (0x80..0xFF).
    void WriteBank0(int address, int value);
    int Common(int address) const;

private:
    CIce& Ice() const;
    void Pass();

    std::unique_ptr<CEmuCpu> emu_;
    int heldCode_ = 0;       // the key held down, 0 for none
    bool releasing_ = false; // its release is posted, not yet taken

    // Event measurement.
    int32_t eventStart_ = -1;
    int32_t eventEnd_ = -1;
    bool inEvent_ = false;
    int64_t eventCount_ = 0;
    int64_t lastEvent_ = 0;
    int64_t longestEvent_ = 0;
};

} // namespace fwcalc
