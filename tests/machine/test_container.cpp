// The machine container: body configuration, initialization, the program
// download and the reset.
#include "MachineTestSupport.h"

#include <KeyTable.h>

#include <array>
#include <cstring>

namespace {

using namespace machinetest;

// Adds nothing to ContainerTest; the type exists because TEST_F takes the suite name from its
// fixture class.
class Container : public ContainerTest
{
};

TEST_F(Container, StartUpSequenceLeavesTheResetState)
{
    // An image with every word set, as the shipped one has words 12..19.
    std::vector<uint16_t> image(0x30000 / 2, 0x0000);
    for (int k = 12; k < 20; ++k)
        image[size_t(k)] = 0xFFFF;
    // The LCD cell and the held key are dirtied before the download, so the zero cell and the
    // empty key list checked at the end prove that the start-up clears them.
    ice->Cpu().LCDRam().Write(4, 4, 0x55);
    ice->KeyDown(Reg::PORTA, 1, Reg::PORTB, 1);
    ASSERT_EQ(ice->DownLoadCode(image.data(), int32_t(image.size())), 1);
    ice->Reset();

    for (int k = 12; k < 20; ++k)
        EXPECT_EQ(ice->Cpu().ReadProgramWord(k), 0) << k;
    // Bit 0, MS0, is 0 because word 12 was zeroed by the download; with bit 9 of that word set the
    // next test gets 0x11.
    EXPECT_EQ(Reg(Reg::SYSCON), 0x10);
    EXPECT_EQ(PC(), 0);
    EXPECT_EQ(Reg(Reg::STKPTR), 0);
    EXPECT_EQ(Reg(Reg::FSR1), 0x80);
    EXPECT_EQ(Reg(Reg::FSR2), 0x80);
    EXPECT_EQ(Reg(Reg::STATUS), 0xC0);
    EXPECT_EQ(Reg(Reg::PTRCON), 0xF0);
    EXPECT_EQ(Reg(Reg::PDECON), 0x33);
    EXPECT_EQ(Reg(Reg::PCDC), 0x0F); // only the low 4 bits are kept
    EXPECT_EQ(Reg(Reg::PADC), 0xFF);
    EXPECT_EQ(Reg(Reg::PBDC), 0xFF);
    EXPECT_EQ(Reg(Reg::PORTD), 0); // PDECON 0x33: inputs without pull-ups
    EXPECT_EQ(Reg(Reg::PORTE), 0);
    EXPECT_EQ(ice->Cpu().LCDRam().Read(4, 4), 0);
    EXPECT_EQ(ice->Cpu().KeyStatus().PressedKeyCount(), 0);
    // RunMain although MS0 is 0: the reset leaves the run state alone, and it takes SyncRunState
    // to turn MS0 0 into RunSub.
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunMain);
}

TEST_F(Container, ResetTakesMs0FromBit9OfWord12)
{
    const uint16_t word = 0x0200;
    ice->Cpu().LoadProgram(&word, 12, 1); // bypasses the download's zeroing
    ice->Reset();
    EXPECT_EQ(Reg(Reg::SYSCON), 0x11);
    ice->SyncRunState();
    EXPECT_EQ(ice->GetCpuState(), CCpu::RunMain);
}

TEST_F(Container, DownloadZeroesOnlyWordsInsideTheImage)
{
    // 15 words of image in a larger buffer: words 15..19 are not the image's.
    std::array<uint16_t, 24> buffer;
    buffer.fill(0xABCD);
    // The zeroing is done in the caller's buffer too, so an image handed to DownLoadCode comes
    // back changed. Of words 12..19 just 12, 13 and 14 lie below the count of 15, and the rest
    // keep 0xABCD.
    ASSERT_EQ(ice->DownLoadCode(buffer.data(), 15), 1);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(buffer[size_t(k)], k >= 12 && k < 15 ? 0 : 0xABCD) << k;
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(ice->Cpu().ReadProgramWord(k), k < 12 ? 0xABCD : 0) << k;
}

TEST_F(Container, DownloadKeepsAtMostProgramMemory)
{
    std::vector<uint16_t> image(CCpu::kProgramWords + 16);
    for (size_t k = 0; k < image.size(); ++k)
        image[k] = uint16_t(k * 7 + 1);
    ASSERT_EQ(ice->DownLoadCode(image.data(), int32_t(image.size())), 1);
    // The 16 surplus words are dropped without failing the download. Both sides go through
    // uint16_t, so products past 0xFFFF wrap alike.
    EXPECT_EQ(ice->Cpu().ReadProgramWord(CCpu::kProgramWords - 1),
              uint16_t((CCpu::kProgramWords - 1) * 7 + 1));
    EXPECT_EQ(ice->Cpu().ReadProgramWord(20), uint16_t(20 * 7 + 1));
}

TEST_F(Container, BodyTakesEffectAtTheNextInitialize)
{
    EXPECT_TRUE(ice->Cpu().GetBodyName().Is("KRT2480"));
    // Merely recorded here: the old name, bank count and sub body stay in force until Initialize
    // applies the new ones. A name it does not know still brings its bank count along.
    ice->SetBody(BodyName("KRT9999"), 32, 2, 96);
    EXPECT_TRUE(ice->Cpu().GetBodyName().Is("KRT2480"));
    EXPECT_EQ(ice->Cpu().GetBankCount(), 64);
    EXPECT_EQ(ice->Cpu().GetSubBody(), 0);
    ice->Initialize();
    EXPECT_EQ(ice->Cpu().GetSubBody(), kUnknownSubBody);
    EXPECT_EQ(ice->Cpu().GetBankCount(), 32);
    // The reset of an unknown body does nothing.
    SetReg(Reg::STKPTR, 0x42);
    ice->Reset();
    EXPECT_EQ(Reg(Reg::STKPTR), 0x42);
}

TEST_F(Container, InitializedFromInitializeUntilStop)
{
    CIce fresh;
    EXPECT_EQ(fresh.IsInitialized(), 0);
    EXPECT_EQ(fresh.IsRunning(), 0);
    EXPECT_FALSE(fresh.WakeEventExists());
    EXPECT_EQ(fresh.GetBodyFamily(), 3);
    EXPECT_EQ(fresh.GetLcdColumns(), 0);
    fresh.SetBody(BodyName("KRT2480"), 64, 4, 192);
    EXPECT_EQ(fresh.Initialize(), 1);
    EXPECT_EQ(fresh.IsInitialized(), 1);
    fresh.Stop();
    EXPECT_EQ(fresh.IsInitialized(), 0);
}

TEST_F(Container, SyncRunStateFollowsMs0WhateverTheState)
{
    for (int state : {CCpu::RunMain, CCpu::RunSub, CCpu::Sleeping, CCpu::Idle}) {
        SCOPED_TRACE(state);
        SetReg(Reg::SYSCON, 0x10);
        // The state is set again before each sync, because the sync before has overwritten it.
        ice->Cpu().SetRunState(state);
        ice->SyncRunState();
        EXPECT_EQ(ice->GetCpuState(), CCpu::RunSub);
        SetReg(Reg::SYSCON, 0x11);
        ice->Cpu().SetRunState(state);
        ice->SyncRunState();
        EXPECT_EQ(ice->GetCpuState(), CCpu::RunMain);
    }
}

TEST_F(Container, ResetKeepsRunStateRamAndPostedRelease)
{
    Load("loop: JMP loop\n");
    ice->Cpu().SetRunState(CCpu::Idle);
    // Nine bits, to show that the reset does not cut a cell down to a byte.
    int32_t cell = 0x1FF;
    ice->WriteDataRam(&cell, 5, 3, 1);
    uint8_t common[64];
    for (int i = 0; i < 64; ++i)
        common[i] = uint8_t(i + 1);
    int32_t n = 0;
    ice->RestoreCommonRam(common, &n);
    // KeyUp just posts the release; no pass runs in this test to take it, so it must still be
    // posted after the reset.
    ice->KeyUp(Reg::PORTA, 1, Reg::PORTB, 1);
    ice->Reset();
    EXPECT_EQ(ice->GetCpuState(), CCpu::Idle);
    cell = 0;
    ice->ReadDataRam(&cell, 5, 3, 1);
    EXPECT_EQ(cell, 0x1FF);
    uint8_t back[64] = {};
    ice->SaveCommonRam(back, &n);
    EXPECT_EQ(n, 64);
    EXPECT_EQ(std::memcmp(back, common, 64), 0);
    EXPECT_TRUE(ice->Cpu().KeyStatus().IsReleasePosted());
}

TEST_F(Container, RamCopiesStayInsideTheirBanks)
{
    // The read twin of WriteDataRam: offsets past 255 are left untouched.
    std::array<int32_t, 300> cells;
    cells.fill(-1);
    int32_t one = 0x77;
    ice->WriteDataRam(&one, 6, 0, 1);
    // The count asked for is returned, although bank 5 from 0x70 has 256 - 112 = 144 cells to
    // give: indexes 0..143 are filled and 144 onwards keep -1.
    EXPECT_EQ(ice->ReadDataRam(cells.data(), 5, 0x70, 300), 300);
    EXPECT_EQ(cells[0x10], 0x77); // bank 6 offset 0, 16 cells after bank 5 offset 0x70
    EXPECT_EQ(cells[255 - 0x70], 0);
    EXPECT_EQ(cells[256 - 0x70], -1);
}

} // namespace
