// fpx_tabidx, which points TABPTR at the i-th 10-byte number of a table,
// for tables anywhere in program memory: the byte address it leaves is
// the table's plus 10 i, carries into TABPTRM and TABPTRH included (ADD
// TABPTRL passes its carry on to TABPTRM, but no further), checked against
// plain integer arithmetic.
#include <Assembler.h>
#include <CCpu.h>
#include <CIce.h>
#include <HostClock.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TableIndexProgram
{
public:
    TableIndexProgram()
    {
        HostClock::UseVirtualClock(1000000);
        cpu_ = std::make_unique<CCpu>();
        cpu_->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        const QString text = QStringLiteral("        .org 0\n"
                                            "        MOV A,0x40\n"
                                            "        MOV TABPTRL,A\n"
                                            "        MOV A,0x41\n"
                                            "        MOV TABPTRM,A\n"
                                            "        MOV A,0x42\n"
                                            "        MOV TABPTRH,A\n"
                                            "        MOV A,0x43\n"
                                            "        LCALL fpx_tabidx\n"
                                            "        MOV A,TABPTRL\n"
                                            "        MOV 0x44,A\n"
                                            "        MOV A,TABPTRM\n"
                                            "        MOV 0x45,A\n"
                                            "        MOV A,TABPTRH\n"
                                            "        MOV 0x46,A\n"
                                            "        .dw 0x0003\n"
                                            "        .org 0x1E00\n"
                                            "        .include \"" FWMATH_DIR "/fpmath.s\"\n");
        const kv9asm::AssemblyResult r = kv9asm::AssembleSource(text);
        EXPECT_TRUE(r.ok) << r.errors.join('\n').toStdString();
        cpu_->LoadProgram(r.words.data(), 0, int32_t(r.words.size()));
    }
    ~TableIndexProgram() { HostClock::UseHostClock(); }

    int Run(int address, int index)
    {
        CIce::ResetCpu(*cpu_);
        cpu_->SetRegister(0x40, address & 0xFF);
        cpu_->SetRegister(0x41, (address >> 8) & 0xFF);
        cpu_->SetRegister(0x42, address >> 16);
        cpu_->SetRegister(0x43, index);
        cpu_->Registers().SetPC(0);
        for (int i = 0; i < 200; ++i)
            if (cpu_->ExecuteInstruction() == CCpu::UnknownInstruction)
                break;
        return cpu_->GetSFRegister(0x44) | cpu_->GetSFRegister(0x45) << 8 |
               cpu_->GetSFRegister(0x46) << 16;
    }

private:
    std::unique_ptr<CCpu> cpu_;
};

TEST(TableIndex, CarriesAcrossEveryByteOfTheAddress)
{
    TableIndexProgram program;
    // Tables that start just below a 256-byte step, a 64K-byte step (where
    // TABPTRH steps) or neither, and every index.
    const int starts[] = {0x000000, 0x0000F7, 0x00FE00, 0x00FF2E, 0x00FFF6,
                          0x00FFFF, 0x01FFFB, 0x00F6F0, 0x017F03};
    int failures = 0;
    for (int start : starts)
        for (int index = 0; index < 256 && failures < 5; ++index) {
            const int want = start + 10 * index, got = program.Run(start, index);
            if (got != want) {
                ADD_FAILURE() << std::hex << "table at 0x" << start << ", number " << std::dec
                              << index << ": 0x" << std::hex << got << ", not 0x" << want;
                ++failures;
            }
        }
}

} // namespace
