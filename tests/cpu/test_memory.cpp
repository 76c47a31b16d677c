// Program memory, the RAM copies of the save and restore, and the hardware
// stack, including every access at the edges of the arrays.
#include "CpuTestSupport.h"

#include <vector>

namespace {

using namespace cputest;

class Memory : public CpuTest
{
};

TEST_F(Memory, LoadProgramClipsAtTheEndOfProgramMemory)
{
    std::vector<uint16_t> words(32);
    for (int i = 0; i < 32; ++i)
        words[i] = uint16_t(0x1000 + i);
    cpu->LoadProgram(words.data(), CCpu::kProgramWords - 16, 32);
    EXPECT_EQ(cpu->ReadProgramWord(CCpu::kProgramWords - 16), 0x1000);
    EXPECT_EQ(cpu->ReadProgramWord(CCpu::kProgramWords - 1), 0x100F);
    EXPECT_EQ(cpu->ReadProgramWord(0), 0); // nothing wrapped to the start
}

TEST_F(Memory, LoadProgramNeverReadsPastTheGivenWords)
{
    // An unmasked start beyond program memory: the masked start is 0x10 and
    // exactly the 16 given words are copied.
    std::vector<uint16_t> words(16, 0xABCD);
    cpu->LoadProgram(words.data(), CCpu::kProgramWords + 0x10, 16);
    for (int a = 0x10; a < 0x20; ++a)
        EXPECT_EQ(cpu->ReadProgramWord(a), 0xABCD) << a;
    EXPECT_EQ(cpu->ReadProgramWord(0x20), 0);
    EXPECT_EQ(cpu->ReadProgramWord(0x0F), 0);

    cpu->LoadProgram(words.data(), 0x100, 0);
    cpu->LoadProgram(words.data(), 0x100, -5);
    cpu->LoadProgram(nullptr, 0x100, 16);
    EXPECT_EQ(cpu->ReadProgramWord(0x100), 0);
}

// Initialize leaves program memory all zero whatever was loaded before it,
// the first time and after every later load.
TEST_F(Memory, InitializeClearsProgramMemoryAfterEveryLoad)
{
    const auto firstNonZero = [this] {
        for (int32_t a = 0; a < CCpu::kProgramWords; ++a)
            if (cpu->ReadProgramWord(a) != 0)
                return a;
        return int32_t(-1);
    };
    struct tLoad
    {
        int32_t start, count;
    };
    const tLoad loads[] = {{0, 1}, {CCpu::kProgramWords - 3, 3}, {0x1234, 0x800}, {0, 0}, {5, 2}};
    const std::vector<uint16_t> words(0x800, 0xBEEF);
    for (const tLoad& load : loads) {
        cpu->LoadProgram(words.data(), load.start, load.count);
        if (load.count > 0) {
            ASSERT_EQ(firstNonZero(), load.start);
        }
        cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        EXPECT_EQ(firstNonZero(), -1) << "after a load at " << load.start;
    }
    // Initialized twice with nothing loaded between: still all zero.
    cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    EXPECT_EQ(firstNonZero(), -1);
}

TEST_F(Memory, ProgramReadsMaskTheAddress)
{
    const uint16_t word = 0x5A5A;
    cpu->LoadProgram(&word, 0x3FFFF, 1);
    EXPECT_EQ(cpu->ReadProgramWord(0x3FFFF), 0x5A5A);
    EXPECT_EQ(cpu->ReadProgramWord(0x7FFFF), 0x5A5A);
    EXPECT_EQ(cpu->ReadProgramWord(-1), 0x5A5A);
}

TEST_F(Memory, WriteDataRamRunsIntoTheNextBank)
{
    std::vector<int32_t> cells(0x20);
    for (int i = 0; i < 0x20; ++i)
        cells[i] = 0x40 + i;
    EXPECT_EQ(cpu->WriteDataRam(cells.data(), 5, 0x70, 0x20), 0x20);
    EXPECT_EQ(Banked(5, 0x70), 0x40);
    EXPECT_EQ(Banked(5, 0x7F), 0x4F);
    EXPECT_EQ(Banked(6, 0x00), 0x50);
    EXPECT_EQ(Banked(6, 0x0F), 0x5F);

    std::vector<int32_t> back(0x20, -1);
    EXPECT_EQ(cpu->ReadDataRam(back.data(), 5, 0x70, 0x20), 0x20);
    EXPECT_EQ(back, cells);
}

TEST_F(Memory, RamCopiesStopAfterTwoBanksOfOffsets)
{
    std::vector<int32_t> cells(300, 7);
    cpu->WriteDataRam(cells.data(), 10, 0x00, 300);
    EXPECT_EQ(Banked(11, 0x7F), 7);
    EXPECT_EQ(Banked(12, 0x00), 0); // offsets past 255 are not written

    std::vector<int32_t> back(300, -1);
    cpu->ReadDataRam(back.data(), 10, 0x00, 300);
    EXPECT_EQ(back[255], 7);
    EXPECT_EQ(back[256], -1); // and not read
}

// The highest banks reach beyond banked RAM: nothing is read or written
// outside it.
TEST_F(Memory, RamCopiesStayInsideBankedRam)
{
    std::vector<int32_t> cells(256, 9);
    EXPECT_EQ(cpu->WriteDataRam(cells.data(), 255, 0x7F, 256), 256);
    EXPECT_EQ(Banked(255, 0x7F), 9);
    EXPECT_EQ(Banked(0, 0x00), 0); // nothing wrapped to the start
    std::vector<int32_t> back(256, -1);
    EXPECT_EQ(cpu->ReadDataRam(back.data(), 0x1FF, 0xFF, 256), 256); // bank & 0xFF, offset & 0x7F
    EXPECT_EQ(back[0], 9);
    EXPECT_EQ(back[1], -1);
}

TEST_F(Memory, CommonRamSaveAndRestore)
{
    for (int i = 0; i < 64; ++i)
        cpu->SetRegister(0x40 + i, i * 3);
    uint8_t bytes[64] = {};
    int32_t count = 0;
    cpu->SaveCommonRam(bytes, &count);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(bytes[63], 189);
    cpu->Initialize(64, 4, 3, BodyName("KRT2480"), 0, 0, 0);
    EXPECT_EQ(Common(63), 0);
    cpu->RestoreCommonRam(bytes, &count);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(Common(63), 189);
}

TEST_F(Memory, PushKeepsBit16AndPopReturnsTheWholeAddress)
{
    cpu->Push(0x1ABCD);
    EXPECT_EQ(cpu->GetStackCell(255), 0xCD);
    EXPECT_EQ(cpu->GetStackCell(254), 0x1AB);
    EXPECT_EQ(Reg(Reg::STKPTR), 0xFE);
    // The cells are banks 63 and 64 of banked RAM.
    EXPECT_EQ(Banked(64, 0x7F), 0xCD);
    EXPECT_EQ(Banked(64, 0x7E), 0x1AB);
    EXPECT_EQ(cpu->Pop(), 0x1ABCD);
    EXPECT_EQ(Reg(Reg::STKPTR), 0x00);
    // The push's data write leaves BSR0 as it was.
    EXPECT_EQ(Reg(Reg::BSR0), 0);
}

TEST_F(Memory, StackEdgeCellsLieInTheNeighbouringBanks)
{
    // STKPTR 1: the high part goes to cell -1, the last cell of bank 62.
    SetReg(Reg::STKPTR, 1);
    cpu->Push(0x0234);
    EXPECT_EQ(Banked(62, 0x7F), 0x02);
    EXPECT_EQ(Banked(63, 0x00), 0x34);
    EXPECT_EQ(Reg(Reg::STKPTR), 0xFF);
    // STKPTR 255: the low byte comes from cell 256, the first cell of bank 65.
    SetBanked(64, 0x7F, 0x12);
    SetBanked(65, 0x00, 0x1FF);
    EXPECT_EQ(cpu->Pop(), 0x12FF);
    EXPECT_EQ(Reg(Reg::STKPTR), 0x01);
}

TEST_F(Memory, StackStaysInsideBankedRamForAnyBankCount)
{
    for (int banks : {1, 0, 256, 300}) {
        SCOPED_TRACE(banks);
        cpu->Initialize(banks, 4, 3, BodyName("KRT2480"), 0, 0, 0);
        ResetRegisters(*cpu);
        for (int stkptr : {0, 2, 0xFE}) {
            SetReg(Reg::STKPTR, stkptr);
            cpu->Push(0x1F0E1);
            EXPECT_EQ(cpu->Pop(), 0x1F0E1) << stkptr;
        }
        // At STKPTR 1 a push reaches cell -1 and a pop at 255 cell 256.
        SetReg(Reg::STKPTR, 1);
        cpu->Push(0x1F0E1);
        EXPECT_EQ(Reg(Reg::STKPTR), 0xFF);
        cpu->Pop();
        EXPECT_EQ(Reg(Reg::STKPTR), 0x01);
    }
}

TEST_F(Memory, DeepStackWrapsAndOverwritesTheOldest)
{
    for (int i = 0; i < 130; ++i)
        cpu->Push(i);
    EXPECT_EQ(Reg(Reg::STKPTR), (0 - 260) & 0xFF);
    for (int i = 129; i >= 2; --i)
        ASSERT_EQ(cpu->Pop(), i);
    EXPECT_EQ(cpu->Pop(), 129); // the two oldest were overwritten
}

} // namespace
