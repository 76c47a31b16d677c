/*
 * Runs single library routines on an emulated CPU. A small driver source gives each routine a call
 * stub, is assembled together with the library once per process, and is loaded into each machine.
 * The caller first places operands in RAM and registers, then Call starts the stub and drives the
 * CPU until it meets a word that is not an instruction, and the results are read back from the
 * same cells. Problems are reported as test failures, not exceptions.
 */
#include "MathCpu.h"

#include <Assembler.h>
#include <CIce.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace fwmath {

namespace {

// The library is placed across the boundary of two 8192-word pages, so that
// a page-relative jump or call inside it would fail to assemble.
constexpr int kLibraryOrigin = 0x1E00;

// The library's entry points, as the firmware's symbols name them.
const std::vector<std::string> kRoutines = [] {
    std::vector<std::string> names;
    for (const firmware::LibraryRoutine& r : firmware::kLibraryRoutines)
        names.emplace_back(r.name);
    return names;
}();

QString DriverSource()
{
    QString text;
    text += QStringLiteral("        .org 0\n        LJMP fpt_halt\n        .org 0x20\n");
    // Each stub is a two-word LCALL followed by 0x0003, a word the CPU does not know. A routine
    // that returns properly lands on that word, which ends the loop in Call.
    for (const std::string& r : kRoutines) {
        const QString name = QString::fromStdString(r);
        text += QStringLiteral("fpt_call_%1: LCALL %1\n        .dw 0x0003\n").arg(name);
    }
    text += QStringLiteral("fpt_halt: .dw 0x0003\n");
    // A constant for fp_ldk_a: 3.141592653589793.
    text += QStringLiteral("fpt_pi: .db 0x00, 128, 0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, "
                           "0x93\n");
    text += QStringLiteral("        .org %1\n").arg(kLibraryOrigin);
    text += QStringLiteral("        .include \"%1/fpmath.s\"\n").arg(QStringLiteral(FWMATH_DIR));
    return text;
}

// Assembled once per process; every machine loads the same words.
const kv9asm::AssemblyResult& Program()
{
    static const kv9asm::AssemblyResult result =
        kv9asm::AssembleSource(DriverSource(), QStringLiteral(FWMATH_DIR "/fpt_driver.s"));
    return result;
}

} // namespace

const std::vector<std::string>& Routines()
{
    return kRoutines;
}

MathCpu::MathCpu()
{
    // The virtual clock is chosen before the CPU exists, and the destructor removes the CPU before
    // restoring the host clock, so the machine spends its whole life on virtual time.
    HostClock::UseVirtualClock(1000000);
    cpu_ = std::make_unique<CCpu>();
    cpu_->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    const kv9asm::AssemblyResult& program = Program();
    if (!program.ok) {
        ADD_FAILURE() << "the library does not assemble:\n"
                      << program.errors.join('\n').toStdString();
    } else {
        cpu_->LoadProgram(program.words.data(), 0, int32_t(program.words.size()));
    }
    // This points into the static result in Program(), which outlives the machine. It is set even
    // after a failed assembly, so Symbol can still search it.
    symbols_ = &program.symbols;
    ResetRegisters();
}

MathCpu::~MathCpu()
{
    cpu_.reset();
    HostClock::UseHostClock();
}

// The register writes the machine's reset leaves for the firmware.
void MathCpu::ResetRegisters()
{
    CIce::ResetCpu(*cpu_);
}

int64_t MathCpu::Symbol(const std::string& name) const
{
    const auto it = symbols_->find(QString::fromStdString(name));
    if (it == symbols_->end()) {
        // Program addresses are not negative, so -1 tells Call that the name is missing.
        ADD_FAILURE() << "no symbol " << name;
        return -1;
    }
    return it.value();
}

int64_t MathCpu::Call(const std::string& routine, int64_t limit)
{
    const int64_t entry = Symbol("fpt_call_" + routine);
    if (entry < 0)
        return -1;
    // Only the program counter and stack pointer are set here. RAM and the other registers keep
    // what the caller, or an earlier call, left in them.
    cpu_->Registers().SetPC(int32_t(entry));
    cpu_->Registers().SetRegister(0x06, 0); // STKPTR: an empty stack
    int64_t executed = 0;
    deepest_ = 0;
    for (;;) {
        int32_t result = CCpu::NothingCompleted;
        // One instruction may take several drive steps; the bound of 8 stops a stalled CPU from
        // hanging the test.
        for (int guard = 0; guard < 8 && result == CCpu::NothingCompleted; ++guard)
            result = cpu_->Drive();
        if (result == CCpu::UnknownInstruction)
            break;
        if (result != CCpu::Completed) {
            ADD_FAILURE() << routine << ": no instruction completed in 8 drive steps";
            return -1;
        }
        cpu_->ApplyClockSelect();
        const int sp = cpu_->Registers().GetRegister(0x06); // 2 cells down per entry
        // The stack grows down from 256 and the 8-bit pointer wraps, so one entry leaves 254 and
        // (256 - 254) / 2 = 1. The stub's own LCALL is included in this depth and in the
        // instruction count.
        deepest_ = std::max(deepest_, sp == 0 ? 0 : (256 - sp) / 2);
        if (++executed > limit) {
            ADD_FAILURE() << routine << " did not return within " << limit << " instructions (PC "
                          << cpu_->Registers().GetPC() << ")";
            return -1;
        }
    }
    const int64_t halt = entry + 2; // the unknown word after the LCALL
    // Stopping at any other unknown word means the routine ran astray instead of returning.
    if (cpu_->Registers().GetPC() != halt) {
        ADD_FAILURE() << routine << " stopped at an unknown word at " << std::hex
                      << cpu_->Registers().GetPC() << ", not at its return";
        return -1;
    }
    // An unbalanced stack fails the test but still returns the count.
    if (cpu_->Registers().GetRegister(0x06) != 0)
        ADD_FAILURE() << routine << " left the stack unbalanced (STKPTR "
                      << cpu_->Registers().GetRegister(0x06) << ")";
    return executed;
}

int MathCpu::Acc() const
{
    return cpu_->Registers().GetRegister(0x0A);
}

int MathCpu::Banked(int bank, int offset) const
{
    int32_t cell = 0;
    cpu_->ReadDataRam(&cell, bank, offset, 1);
    return cell & 0xFF;
}

void MathCpu::SetBanked(int bank, int offset, int value)
{
    // Only the low byte is stored: FwMathTest writes 127 * 7 = 889 and expects 0x79 back.
    const int32_t cell = value & 0xFF;
    cpu_->WriteDataRam(&cell, bank, offset, 1);
}

int MathCpu::ProgramByte(int64_t byteAddress) const
{
    const uint16_t word = cpu_->ReadProgramWord(int32_t(byteAddress >> 1));
    // Even byte addresses select the low half of a word: address 5 is the high byte of word 2.
    return (byteAddress & 1) ? word >> 8 : word & 0xFF;
}

void MathCpu::WriteCommon(int address, const Packed& value)
{
    // Byte 0 of the number goes to the lowest address, and ReadCommon uses the same order.
    for (int i = 0; i < kNumberBytes; ++i)
        cpu_->SetRegister(address + i, value[i]);
}

Packed MathCpu::ReadCommon(int address) const
{
    Packed out{};
    for (int i = 0; i < kNumberBytes; ++i)
        out[i] = uint8_t(cpu_->GetSFRegister(address + i));
    return out;
}

} // namespace fwmath
