// Runs of passes that need nothing but their instruction go back to back
// (CIce::RunSteadyPasses) whenever the CPU is steady: that must change
// nothing a pass-by-pass run would show. Two machines run the same image on
// the same clock, one through RunPasses (which takes the steady runs), the
// other one Pass() at a time, and must agree after every chunk: registers,
// RAM, display RAM, the display controller, cycles and run state.
#include "MachineTestSupport.h"

#include <KeyTable.h>

#include <QFile>

#include <array>
#include <string>

namespace {

using namespace machinetest;

constexpr int64_t kChunkPasses = 997; // not a divisor of the batch size
constexpr int64_t kChunkNs = 997 * 1000;

std::vector<uint16_t> FirmwareImage()
{
    QFile file(QStringLiteral(":/Images/Images/Demo.kxm"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<uint16_t> words(size_t(bytes.size() / 2));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(uint8_t(bytes[int(2 * i)]) | uint8_t(bytes[int(2 * i + 1)]) << 8);
    return words;
}

class SteadyPasses : public MachineTest
{
protected:
    // A machine as the controller starts it, with paced clock readings, so
    // that the drive step's steady state (and so the steady runs) is
    // reached on the virtual clock too.
    static std::unique_ptr<CIce> Start(std::vector<uint16_t> words)
    {
        auto ice = std::make_unique<CIce>();
        ice->SetBody(BodyName("KRT2480"), 64, 4, 192);
        ice->SetCallerDriven(true);
        ice->Initialize();
        ice->DownLoadCode(words.data(), int32_t(words.size()));
        ice->Reset();
        ice->SyncRunState();
        ice->Cpu().PaceClockReadings(true);
        return ice;
    }

    // `batched` through RunPasses, `single` one Pass() at a time.
    void RunChunk()
    {
        ASSERT_EQ(batched->RunPasses(kChunkPasses), kChunkPasses);
        for (int64_t i = 0; i < kChunkPasses; ++i)
            ASSERT_EQ(single->Pass(), 1) << "pass " << i;
        ExpectSameState();
        HostClock::AdvanceVirtual(kChunkNs);
    }

    void ExpectSameState()
    {
        const CCpu& a = batched->Cpu();
        const CCpu& b = single->Cpu();
        ASSERT_EQ(a.Registers().GetPC(), b.Registers().GetPC());
        ASSERT_EQ(a.GetRunState(), b.GetRunState());
        ASSERT_EQ(a.GetTotalCycles(), b.GetTotalCycles());
        ASSERT_EQ(a.GetCyclePhase(), b.GetCyclePhase());
        ASSERT_EQ(a.GetTickReference(), b.GetTickReference());
        for (int32_t r = 0; r < CSFRRam::kRegisterCount; ++r)
            ASSERT_EQ(a.Registers().GetRawRegister(r), b.Registers().GetRawRegister(r)) << r;
        std::array<int32_t, 128> bankA{}, bankB{};
        for (int32_t bank = 0; bank <= 64; ++bank) {
            a.ReadDataRam(bankA.data(), bank, 0, 128);
            b.ReadDataRam(bankB.data(), bank, 0, 128);
            ASSERT_EQ(bankA, bankB) << "bank " << bank;
        }
        for (int32_t i = 0; i < 64; ++i)
            ASSERT_EQ(a.GetSFRegister(0x40 + i), b.GetSFRegister(0x40 + i));
        std::array<int32_t, CLCDRam::kColumns> pageA{}, pageB{};
        for (int32_t page = 0; page < 8; ++page) {
            a.LCDRam().ReadPage(page, pageA.data());
            b.LCDRam().ReadPage(page, pageB.data());
            ASSERT_EQ(pageA, pageB) << "display page " << page;
        }
        const CIce::LcdControllerState& busA = batched->LcdController();
        const CIce::LcdControllerState& busB = single->LcdController();
        ASSERT_EQ(busA.busState, busB.busState);
        ASSERT_EQ(busA.page, busB.page);
        ASSERT_EQ(busA.column, busB.column);
    }

    void Click(keys::Code code)
    {
        const KeyTableEntry& key = keys::Entry(code);
        for (CIce* ice : {batched.get(), single.get()})
            ice->KeyDown(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
        for (int i = 0; i < 50 && !HasFatalFailure(); ++i)
            RunChunk();
        for (CIce* ice : {batched.get(), single.get()})
            ice->KeyUp(key.scanRegister, key.scanBit, key.strobeRegister, key.strobeBit);
        for (int i = 0; i < 150 && !HasFatalFailure(); ++i)
            RunChunk();
        // While a key is held the firmware scans on timer 1's wakes (each
        // chunk counts one step of it here): the release is seen at the
        // next, and the firmware waits for a key again (PAWAKE set).
        for (int i = 0; i < 1000 && !HasFatalFailure() && WaitsForTheKeysUp(); ++i)
            RunChunk();
        EXPECT_FALSE(WaitsForTheKeysUp());
    }
    bool WaitsForTheKeysUp() const
    {
        return batched->Cpu().Registers().GetRegister(Reg::PAWAKE) == 0;
    }

    std::unique_ptr<CIce> batched, single;
};

TEST_F(SteadyPasses, FirmwareRunsAsPassByPass)
{
    const std::vector<uint16_t> image = FirmwareImage();
    ASSERT_FALSE(image.empty());
    batched = Start(image);
    single = Start(image);
    single->Run(); // caller-driven: only marked running, for Pass()

    // Start-up draws the whole display through the controller.
    for (int i = 0; i < 300 && !HasFatalFailure(); ++i)
        RunChunk();
    for (keys::Code key : {keys::kDigit1, keys::kDigit2, keys::kAdd, keys::kDigit3, keys::kEqu}) {
        Click(key);
        if (HasFatalFailure())
            return;
    }
    // The result is on the display of both.
    std::array<int32_t, CLCDRam::kColumns> page{};
    int32_t lit = 0;
    for (int32_t p = 4; p < 8; ++p) {
        batched->Cpu().LCDRam().ReadPage(p, page.data());
        for (int32_t cell : page)
            lit += cell != 0;
    }
    EXPECT_GT(lit, 0);
    single->Stop();
}

// Two-cycle instructions, clock selects, REPEAT, display-bus strobes and a
// halt on an unknown word, in a few hundred passes.
TEST_F(SteadyPasses, ProgramEndsAtTheSamePass)
{
    const std::vector<uint16_t> words = Assemble(R"(
        LJMP main
.org 0x20
main:   MOV A,#0x00
        MOV PDECON,A        ; PORTD and PORTE outputs
        MOV A,#0x91
        MOV PORTD,A         ; display controller not selected
        MOV A,#40
        MOV 0x40,A
loop:   MOV A,#0x01
        MOV SYSCON,A        ; main clock
        MOV A,#0x81
        MOV PORTD,A         ; selected, strobes high
        MOV A,#0xB2
        MOV PORTE,A         ; page 2
        MOV A,#0x01
        MOV PORTD,A         ; write strobe low: command
        MOV A,#0x81
        MOV PORTD,A
        MOV A,#3
        MOV 0x41,A
        REPEAT 0x41
        INC 0x42
        CLR SYSCON          ; sub clock
        TBLRD 0x43
        MOV A,#0xC1
        MOV PORTD,A         ; data
        MOV A,0x42
        MOV PORTE,A
        MOV A,#0x41
        MOV PORTD,A         ; write strobe low: data
        MOV A,#0xC1
        MOV PORTD,A
        DJNZ 0x40,loop
        .dw 0x0003          ; unknown
    )");
    ASSERT_EQ(krt2480::Classify(0x0003), krt2480::Op::Unknown);
    batched = Start(words);
    single = Start(words);
    single->Run();
    // Pass by pass, so that a state one pass late shows.
    int64_t passes = 0;
    for (;;) {
        const int64_t done = batched->RunPasses(1);
        ASSERT_EQ(done, single->Pass()) << "after " << passes << " passes";
        ExpectSameState();
        passes += done;
        if (done == 0)
            break;
        ASSERT_LT(passes, 100000) << "the program did not halt";
        if (passes % 7 == 0)
            HostClock::AdvanceVirtual(7000);
    }
    EXPECT_GT(passes, 40 * 20);
    // The controller took the writes: page 2 shows the counts.
    std::array<int32_t, CLCDRam::kColumns> page{};
    batched->Cpu().LCDRam().ReadPage(2, page.data());
    EXPECT_NE(page[0], 0);
    single->Stop();
}

// A key held all along while the program drives the strobes itself: the
// steady runs go on with the key held, and every strobe write still finds
// the key's lines driven again before the next instruction reads them.
TEST_F(SteadyPasses, AHeldKeyIsScannedAsPassByPass)
{
    const std::vector<uint16_t> words = Assemble(R"(
        LJMP main
.org 0x20
main:   MOV A,#0xFF
        MOV PADC,A          ; scan lines: inputs
        MOV PAPU,A          ; with pull-ups
        CLR PBPU
        CLR PBDC            ; strobes: outputs
        MOV A,#0x80
        MOV KEYCON,A        ; keys evaluated
strobe: MOV A,#0xFE
        MOV PORTB,A         ; strobe 0 low
        MOV A,PORTA
        MOV 0x40,A
        MOV A,#0xFD
        MOV PORTB,A         ; strobe 1 low
        MOV A,PORTA
        MOV 0x41,A
        INC 0x42
        MOV A,#50
        MOV 0x43,A
idle:   DJNZ 0x43,idle      ; steady passes between two scans
        JMP strobe
    )");
    batched = Start(words);
    single = Start(words);
    single->Run();
    const KeyTableEntry& five = keys::Entry(keys::kDigit5); // strobe 1, scan line 1
    for (CIce* ice : {batched.get(), single.get()})
        ice->KeyDown(five.scanRegister, five.scanBit, five.strobeRegister, five.strobeBit);
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i)
        RunChunk();
    const CCpu& cpu = batched->Cpu();
    EXPECT_GT(cpu.GetSFRegister(0x42), 50) << "scans";
    EXPECT_EQ(cpu.GetSFRegister(0x40) & 0x02, 0x02) << "strobe 0 low: the key's scan line high";
    EXPECT_EQ(cpu.GetSFRegister(0x41) & 0x02, 0x00) << "strobe 1 low: the key pulls it low";
    single->Stop();
}

} // namespace
