// A KRT2480 on the test bench: a CPU configured as the machine configures it,
// with its registers in their reset state, driven on the virtual clock, and
// programs written in assembly.
#pragma once

#include <Assembler.h>
#include <CCpu.h>
#include <CIce.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <memory>

namespace cputest {

// The virtual clock starts here; 0 would mean "no reference time".
constexpr int64_t kClockStart = 1000000;
// One peripheral tick's worth of virtual time.
constexpr int64_t kTickNs = 30000;

// The machine's reset: the register writes the firmware finds at its first
// instruction, in the machine's order (display RAM cleared, no keys held).
inline void ResetRegisters(CCpu& cpu)
{
    CIce::ResetCpu(cpu);
}

class CpuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostClock::UseVirtualClock(kClockStart);
        cpu = std::make_unique<CCpu>();
        cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        ResetRegisters(*cpu);
    }
    void TearDown() override
    {
        cpu.reset();
        HostClock::UseHostClock();
    }

    // Assembles the program and loads it at word 0 (the registers are not
    // touched). Returns false, with the assembler's errors, if it fails.
    bool Load(const char* source)
    {
        const kv9asm::AssemblyResult result = kv9asm::AssembleSource(QString::fromUtf8(source));
        if (!result.ok) {
            ADD_FAILURE() << result.errors.join('\n').toStdString();
            return false;
        }
        symbols = result.symbols;
        cpu->LoadProgram(result.words.data(), 0, int32_t(result.words.size()));
        return true;
    }
    int32_t Label(const char* name) const
    {
        const auto it = symbols.find(QString::fromUtf8(name));
        EXPECT_NE(it, symbols.end()) << "no label " << name;
        return it == symbols.end() ? -1 : int32_t(it.value());
    }

    // One pass of the run loop: one instruction to completion (or the idle
    // state's tick). Returns the last drive result.
    int32_t Step()
    {
        for (int guard = 0; guard < 8; ++guard) {
            const int32_t result = cpu->Drive();
            if (result == CCpu::UnknownInstruction)
                return result;
            if (result == CCpu::Completed) {
                cpu->ApplyClockSelect();
                return result;
            }
        }
        ADD_FAILURE() << "no instruction completed in 8 drive steps";
        return 0;
    }
    void Run(int instructions)
    {
        for (int i = 0; i < instructions; ++i)
            if (Step() == CCpu::UnknownInstruction)
                return;
    }
    // Runs until the program counter reaches the label.
    void RunTo(const char* label, int limit = 200000)
    {
        const int32_t target = Label(label);
        for (int i = 0; i < limit && PC() != target; ++i)
            ASSERT_NE(Step(), CCpu::UnknownInstruction) << "unknown word at " << PC();
        ASSERT_EQ(PC(), target) << "did not reach " << label;
    }

    CSFRRam& Regs() { return cpu->Registers(); }
    int32_t Reg(int32_t r) const { return cpu->Registers().GetRegister(r); }
    void SetReg(int32_t r, int32_t v) { cpu->Registers().SetRegister(r, v); }
    int32_t PC() const { return cpu->Registers().GetPC(); }
    int32_t Acc() const { return Reg(::Reg::ACC); }
    int32_t Status() const { return Reg(::Reg::STATUS); }
    int32_t Flag(int32_t bit) const { return (Status() >> bit) & 1; }
    // Common RAM at data address 0x40 + i, banked RAM cell bank x 128 + offset.
    int32_t Common(int32_t i) { return cpu->GetSFRegister(0x40 + i); }
    int32_t Banked(int32_t bank, int32_t offset) const
    {
        int32_t cell = 0;
        cpu->ReadDataRam(&cell, bank, offset, 1);
        return cell;
    }
    void SetBanked(int32_t bank, int32_t offset, int32_t value)
    {
        cpu->WriteDataRam(&value, bank, offset, 1);
    }

    std::unique_ptr<CCpu> cpu;
    QMap<QString, qint64> symbols;
};

} // namespace cputest
