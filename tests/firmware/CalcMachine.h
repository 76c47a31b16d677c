// The calculator firmware on an emulated KRT2480, driven as the machine
// drives it: each pass takes a posted key release, drives the held key's
// lines into the ports, executes one instruction (or one wake-up test while
// the CPU sleeps) and lets the display controller sample the bus lines.
//
// Host time is a virtual clock that moves a fixed step per pass, so the
// timers (one count per 30 microseconds) and the 50 ms key press run the
// same way on every run. A key press is what a click gives: the key held
// for 50 ms, then released.
#pragma once

#include <CCpu.h>

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fwcalc {

// One key of the front panel: its code, name and matrix lines.
struct KeyInfo
{
    int code;
    const char* name;
    int strobe; // PORTB bit
    int scan;   // PORTA bit
};
const KeyInfo* FindKey(const std::string& name);

class CalcMachine
{
public:
    // Nanoseconds of host time per pass of the machine loop.
    static constexpr int64_t kPassNanoseconds = 200;
    static constexpr int64_t kPressNanoseconds = 50000000;

    CalcMachine();
    ~CalcMachine();

    // The firmware image as assembled (words 12..19 still as placed).
    static const std::vector<uint16_t>& Image();
    static int64_t Symbol(const std::string& name);

    // Runs from reset until the firmware waits for a key.
    void PowerUp();
    // A click on the key: 50 ms held, released, then run until the firmware
    // waits again. False if the key name is unknown or the firmware did not
    // come back to its wait.
    bool Press(const std::string& name);
    // The key goes down and stays down until Release (which posts the
    // release for the next pass).
    bool Hold(const std::string& name);
    void Release();
    // Presses the keys of a space-separated list in turn.
    bool PressKeys(const std::string& names);
    // The ON key: restart at address 0 with common RAM and banks 0..63 kept.
    void On();
    // Passes until the CPU idles with no key held; false after the limit.
    bool RunUntilWaiting(int64_t maxPasses = 20000000);
    // Runs for the given host time.
    void RunFor(int64_t nanoseconds);

    // The display as the picture shows it: blank while the CPU sleeps with
    // MS1 = 0.
    int Cell(int page, int column) const;
    bool DisplayBlank() const;
    int RunState() const { return cpu_->GetRunState(); }

    // Instructions of the longest key event so far (from the event's first
    // instruction to its return into the main loop).
    int64_t LongestEvent() const { return longestEvent_; }
    int64_t LastEvent() const { return lastEvent_; }
    void ResetEventCount() { longestEvent_ = lastEvent_ = 0; }

    CCpu& Cpu() { return *cpu_; }
    int Banked(int bank, int offset) const;
    int Common(int address) const;

private:
    void Boot();
    void ResetRegisters();
    void Pass();
    void EvaluateKey();
    void ReleaseKey();
    void LcdBusCycle();
    void LcdCommand(int c);

    std::unique_ptr<CCpu> cpu_;

    // The one held key (the front panel presses one at a time).
    const KeyInfo* held_ = nullptr;
    bool heldAccepted_ = false;
    bool releasePosted_ = false;

    // The display controller on PORTD/PORTE.
    int busState_ = 0;
    int column_ = 0;
    int page_ = 0;

    // Event measurement.
    int32_t eventStart_ = -1;
    int32_t eventEnd_ = -1;
    bool inEvent_ = false;
    int64_t eventCount_ = 0;
    int64_t lastEvent_ = 0;
    int64_t longestEvent_ = 0;
};

} // namespace fwcalc
