// The firmware's decimal arithmetic on an emulated KRT2480.
//
// The library sources are assembled once per process together with a small
// driver: one stub per public routine, "LCALL routine" followed by an unknown
// word, so that a call runs the routine to its return and then halts the CPU.
// Operands go into the number registers in common RAM before the call and the
// result is read back from there afterwards.
#pragma once

#include <CCpu.h>
#include <FirmwareSymbols.h>

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fwmath {

// Data addresses of the library's interface (firmware/math/fpram.s).
constexpr int kFA = firmware::FA;            // number register A
constexpr int kFB = firmware::FB;            // number register B
constexpr int kStatus = firmware::FP_ERR;    // status of the last operation
constexpr int kWorkBank = firmware::FP_BANK; // the library's banked work area
constexpr int kNumberBytes = firmware::FPN_SIZE;
constexpr int kBankedFirst = 0x80; // the data address of a bank's first cell

// Status codes, as returned in ACC.
enum Status : int {
    kOk = firmware::FPS_OK,
    kOverflow = firmware::FPS_OVERFLOW,
    kUnderflow = firmware::FPS_UNDERFLOW,
    kDivideByZero = firmware::FPS_DIVZERO,
    kDomain = firmware::FPS_DOMAIN,
    kSyntax = firmware::FPS_SYNTAX,
};

using Packed = std::array<uint8_t, kNumberBytes>;

class MathCpu
{
public:
    MathCpu();
    ~MathCpu();

    // Runs the public routine from its call to its return and returns the
    // number of instructions executed (the call included). A routine that does
    // not return within the limit is a test failure; -1 is returned then.
    int64_t Call(const std::string& routine, int64_t limit = 2000000);
    // The most hardware stack entries the last Call used, its own included.
    int StackDepth() const { return deepest_; }

    void SetFA(const Packed& value) { WriteCommon(kFA, value); }
    void SetFB(const Packed& value) { WriteCommon(kFB, value); }
    Packed FA() const { return ReadCommon(kFA); }
    Packed FB() const { return ReadCommon(kFB); }
    int Acc() const;
    int StatusByte() const { return Data(kStatus); }

    // Data space as the program sees it (BSR0 as it currently is).
    int Data(int address) const { return cpu_->GetSFRegister(address); }
    void SetData(int address, int value) { cpu_->SetRegister(address, value); }
    int Banked(int bank, int offset) const;
    void SetBanked(int bank, int offset, int value);
    // Bytes of program memory, as TBLRD reads them.
    int ProgramByte(int64_t byteAddress) const;

    int64_t Symbol(const std::string& name) const;
    CCpu& Cpu() { return *cpu_; }

private:
    void WriteCommon(int address, const Packed& value);
    Packed ReadCommon(int address) const;
    void ResetRegisters();

    std::unique_ptr<CCpu> cpu_;
    const QMap<QString, qint64>* symbols_ = nullptr;
    int deepest_ = 0;
};

// The public routines the driver calls.
const std::vector<std::string>& Routines();

} // namespace fwmath
