// The emulator controller on the real threaded machine: start-up and
// shut-down with their log lines, the program image, keys, and the ON key's
// restart that keeps the data memory.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <KeyTable.h>

#include <QLoggingCategory>

#include <array>

namespace {

using namespace machinetest;

// Holds one controller, whose machine runs its loop on a thread of its own. The test programs
// report through FSR0, so a test waits for a value there while the loop runs, and calls
// StopAndJoin before it writes data memory or compares it cell by cell. emu is null until a test
// builds it.
class Controller : public MachineTest
{
protected:
    void TearDown() override
    {
        emu.reset();
        MachineTest::TearDown();
    }
    void Start(const QString& path) { emu = std::make_unique<CEmuCpu>(path); }
    // Machine() is null after Close(), so this must not be used from then on.
    CIce& Ice() { return *emu->Machine(); }
    int32_t Reg(int32_t r) { return Ice().Cpu().Registers().GetRegister(r); }
    bool Reports(int32_t fsr0)
    {
        return WaitFor([&] { return Reg(Reg::FSR0) == fsr0; });
    }
    // Stop asks the loop to end and WaitForLoopEnd waits until it has; after that the test thread
    // has the machine to itself. A failed ASSERT in here leaves this helper, not the calling test.
    void StopAndJoin()
    {
        Ice().Stop();
        ASSERT_TRUE(Ice().WaitForLoopEnd());
    }
    int PressedKeys() { return Ice().Cpu().KeyStatus().PressedKeyCount(); }
    // A whole click, as the window gives it: the key goes down, and the
    // virtual clock moves on until the queue has posted its release.
    void Click(int code)
    {
        emu->ProcessBtnKey(code);
        FinishClicks();
    }
    void FinishClicks()
    {
        while (emu->KeysPending()) {
            // Jumps to the moment the release is due, in nanoseconds; a due time already past
            // gives a negative difference, which the 0 catches so that the clock is not moved
            // backwards.
            HostClock::AdvanceVirtual(
                std::max<int64_t>(0, emu->ClickReleaseDue() - HostClock::Counter()));
            emu->PlayClicks();
        }
    }

    // Common RAM 0x41..0x7F and banks 0..63: a pattern, and one banked cell
    // wider than a byte.
    void WritePattern()
    {
        uint8_t common[64];
        int32_t n = 0;
        // Reading first keeps common[0], the start count at 0x40, which the loop from 1 skips and
        // RestoreCommonRam writes back unchanged.
        Ice().SaveCommonRam(common, &n);
        for (int i = 1; i < 64; ++i)
            common[i] = uint8_t(i * 5 + 3);
        Ice().RestoreCommonRam(common, &n);
        int32_t cells[128];
        for (int bank = 0; bank < 64; ++bank) {
            // Bank 0 offset 1 holds 7, bank 1 offset 0 holds 131 and bank 2 offset 0 holds 262 &
            // 0xFF = 6, so a bank restored in the wrong place shows up. 128 cells are written per
            // bank because the next bank begins there.
            for (int k = 0; k < 128; ++k)
                cells[k] = (bank * 131 + k * 7) & 0xFF;
            if (bank == 10)
                cells[5] = 0x1234;
            Ice().WriteDataRam(cells, bank, 0, 128);
        }
    }
    void ExpectPattern(int startCount)
    {
        uint8_t common[64];
        int32_t n = 0;
        Ice().SaveCommonRam(common, &n);
        ASSERT_EQ(n, 64);
        EXPECT_EQ(common[0], startCount);
        for (int i = 1; i < 64; ++i)
            ASSERT_EQ(common[i], uint8_t(i * 5 + 3)) << i;
        int32_t cells[128];
        for (int bank = 0; bank < 64; ++bank) {
            Ice().ReadDataRam(cells, bank, 0, 128);
            for (int k = 0; k < 128; ++k) {
                // 0x1234 comes back as 0x34: the copy kept across an ON holds one byte for each
                // cell.
                const int32_t expected = bank == 10 && k == 5 ? 0x34 : (bank * 131 + k * 7) & 0xFF;
                ASSERT_EQ(cells[k], expected) << "bank " << bank << " offset " << k;
            }
        }
    }

    std::unique_ptr<CEmuCpu> emu;
};

TEST_F(Controller, StartUpAndShutDownLogTheirLinesInOrder)
{
    LogCapture log;
    Start(QString::fromLatin1(CEmuCpu::kBuiltInImagePath));
    // 98304 is the word count, 196608 bytes / 2, and "1" the download's result.
    EXPECT_EQ(log.Take(),
              QStringList({"98304", "1", "run1", "run2", "Run Test", "run3", "run4", "LoadImage"}));
    EXPECT_FALSE(Ice().IsLoopFinished());
    emu.reset();
    QStringList closing = log.Take();
    closing.removeAll("close2-1"); // when the loop had not ended after 50 ms
    EXPECT_EQ(closing, QStringList({"close1", "close2", "close3", "close4"}));
    EXPECT_TRUE(CIce::IsLoopFinished());
}

// The lines are in a category of their own, which the logging rules can
// silence (QT_LOGGING_RULES="kv9.emulator.debug=false").
TEST_F(Controller, TheLinesCanBeSilencedByTheirCategory)
{
    LogCapture log;
    // The rules hold for the whole process, so they are put back below, or the second start and
    // later tests would lose their lines. Lines are filtered when they are logged, which is why
    // Take can come after that.
    QLoggingCategory::setFilterRules(QStringLiteral("kv9.emulator.debug=false"));
    Start(WriteImage(kStartCounter));
    // Waits for the firmware, so that the start-up has run through with the category off before
    // the shut-down begins.
    ASSERT_TRUE(Reports(1));
    emu.reset();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(log.Take().isEmpty());
    Start(WriteImage(kStartCounter));
    EXPECT_TRUE(log.Take().contains(QStringLiteral("run4")));
}

TEST_F(Controller, DefaultConstructionDownloadsTheBuiltInImage)
{
    QFile resource(QStringLiteral(":/Images/Images/Demo.kxm"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray bytes = resource.readAll();
    ASSERT_EQ(bytes.size(), 196608);
    emu = std::make_unique<CEmuCpu>();
    EXPECT_EQ(emu->ImagePath(), resource.fileName());
    StopAndJoin();
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (int k = 0; k < bytes.size() / 2; ++k) {
        const int expected = k >= 12 && k < 20 ? 0 : data[2 * k] | data[2 * k + 1] << 8;
        ASSERT_EQ(Ice().Cpu().ReadProgramWord(k), expected) << k;
    }
}

TEST_F(Controller, MissingImageLeavesTheMachineStoppedUntilAnOnThatDownloads)
{
    const QString path = folder.filePath("later.kxm");
    LogCapture log;
    Start(path);
    // The constructor goes through to its last line, but "Run Test" is missing: the loop is not
    // started.
    EXPECT_EQ(log.Take(),
              QStringList({"Could not open file for reading", "error-2", "run4", "LoadImage"}));
    EXPECT_TRUE(Ice().IsLoopFinished());
    EXPECT_EQ(Ice().IsRunning(), 0);
    int32_t page[192];
    Ice().GetLCDPage(1, page);
    EXPECT_EQ(page[0], 0);
    // A key reaches the list, but nothing evaluates it.
    Click(keys::kDigit5);
    EXPECT_EQ(PressedKeys(), 1);
    // Releases are taken at the start of a pass, and no pass runs, so the key stays in the list
    // with its release posted.
    EXPECT_TRUE(Ice().Cpu().KeyStatus().IsReleasePosted());

    // Every ON tries again.
    emu->ProcessBtnKey(keys::kOnKey);
    EXPECT_EQ(log.Take(), QStringList({"Could not open file for reading", "error-2"}));
    EXPECT_TRUE(Ice().IsLoopFinished());
    ASSERT_TRUE(WriteFile(path, ImageBytes(Assemble(kStartCounter))));
    emu->ProcessBtnKey(keys::kOnKey);
    const QStringList lines = log.Take();
    EXPECT_TRUE(lines.contains("Run Test")) << lines.join(',').toStdString();
    EXPECT_TRUE(Reports(1));
    EXPECT_TRUE(WaitFor([&] { return PressedKeys() == 0; }));
}

TEST_F(Controller, OnRestartsFromTheResetKeepingDataMemory)
{
    Start(WriteImage(kStartCounter));
    ASSERT_TRUE(Reports(1));
    StopAndJoin();
    WritePattern();
    // A word the image does not have there, a register and an LCD cell are spoiled, so the checks
    // at the end can tell a real reload and reset from a machine that merely ran on.
    const uint16_t stray = 0xBEEF;
    Ice().Cpu().LoadProgram(&stray, 0x100, 1);
    Ice().Cpu().Registers().SetRegister(Reg::TABPTRH, 0x77);
    Ice().Cpu().LCDRam().Write(2, 2, 0x42);
    Ice().Run();
    ASSERT_FALSE(Ice().IsLoopFinished());

    LogCapture log;
    emu->ProcessBtnKey(keys::kOnKey);
    // The firmware counts its starts in common RAM 0x40, so 2 means that the count of 1 survived
    // the restart.
    ASSERT_TRUE(Reports(2));
    const QStringList lines = log.Take();
    // "On Key" is logged when ON finds the machine asleep, as in the next test.
    EXPECT_FALSE(lines.contains("On Key"));
    EXPECT_TRUE(lines.contains("Run Test"));
    EXPECT_FALSE(emu->HasSavedDataMemory());
    EXPECT_EQ(Ice().GetCpuState(), CCpu::RunSub); // MS0 is 0
    StopAndJoin();
    ExpectPattern(2);
    EXPECT_EQ(Ice().Cpu().ReadProgramWord(0x100), 0); // the image again
    EXPECT_EQ(Reg(Reg::TABPTRH), 0);
    EXPECT_EQ(Ice().Cpu().LCDRam().Read(2, 2), 0);
}

TEST_F(Controller, OnWhileAsleepWakesAndRestarts)
{
    Start(WriteImage("    LJMP main\n"
                     ".org 0x20\n"
                     "main: INC 0x40\n"
                     "    MOV A,0x40\n"
                     "    MOV FSR0,A\n"
                     "    SLEEP\n"
                     "woke: MOV A,#0x99\n" // nothing but ON may end the sleep
                     "    MOV FSR0,A\n"
                     "loop: JMP loop\n"));
    // The count alone is not enough: FSR0 is written one instruction before SLEEP, and an ON in
    // between would find the machine still awake.
    auto asleepReporting = [&](int starts) {
        return WaitFor(
            [&] { return Reg(Reg::FSR0) == starts && Ice().GetCpuState() == CCpu::Sleeping; });
    };
    ASSERT_TRUE(asleepReporting(1));
    LogCapture log;
    emu->ProcessBtnKey(keys::kDigit5); // asleep: ignored
    EXPECT_EQ(PressedKeys(), 0);
    EXPECT_FALSE(Ice().Cpu().KeyStatus().IsReleasePosted());
    EXPECT_TRUE(log.Take().isEmpty());

    emu->ProcessBtnKey(keys::kOnKey);
    const QStringList lines = log.Take();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "On Key");
    EXPECT_TRUE(lines.contains("Run Test"));
    ASSERT_TRUE(asleepReporting(2));
    // The restarted firmware sleeps at once; the restart never undoes that.
    for (int starts = 3; starts < 20; ++starts) {
        emu->ProcessBtnKey(keys::kOnKey);
        ASSERT_TRUE(asleepReporting(starts));
    }
}

// Deliberately unlike the plain restart: memory survives a failed download.
TEST_F(Controller, FailedDownloadKeepsTheSavedMemoryForTheNextOn)
{
    const QString path = WriteImage(kStartCounter);
    const QByteArray image = ImageBytes(Assemble(kStartCounter));
    Start(path);
    ASSERT_TRUE(Reports(1));
    StopAndJoin();
    WritePattern();
    Ice().Run();

    ASSERT_TRUE(QFile::remove(path));
    LogCapture log;
    emu->ProcessBtnKey(keys::kOnKey);
    EXPECT_EQ(log.Take(), QStringList({"Could not open file for reading", "error-2"}));
    EXPECT_TRUE(Ice().IsLoopFinished());
    EXPECT_EQ(Ice().IsRunning(), 0);
    // ON saves the data memory and gives up the copy once it is restored; the failed download
    // stops it in between.
    EXPECT_TRUE(emu->HasSavedDataMemory());

    // A second failure still keeps the first save.
    emu->ProcessBtnKey(keys::kOnKey);
    EXPECT_TRUE(emu->HasSavedDataMemory());

    ASSERT_TRUE(WriteFile(path, image));
    emu->ProcessBtnKey(keys::kOnKey);
    EXPECT_FALSE(emu->HasSavedDataMemory());
    // 2, not 4: the two failed ONs did not start the firmware.
    ASSERT_TRUE(Reports(2));
    StopAndJoin();
    ExpectPattern(2);
}

TEST_F(Controller, UnknownInstructionHaltsAndOnRecovers)
{
    Start(WriteImage("    LJMP main\n"
                     ".org 0x20\n"
                     "main: INC 0x40\n"
                     "    MOV A,0x40\n"
                     "    MOV FSR0,A\n"
                     "    .dw 0x0003\n"));
    ASSERT_TRUE(WaitFor([&] { return Ice().IsLoopFinished(); }));
    EXPECT_EQ(Reg(Reg::FSR0), 1);
    // The unknown word ends the loop without clearing the running flag, unlike a failed download,
    // which leaves it 0.
    EXPECT_EQ(Ice().IsRunning(), 1);
    Click(keys::kDigit5); // no loop takes it
    EXPECT_EQ(PressedKeys(), 1);
    emu->ProcessBtnKey(keys::kOnKey);
    // FSR0 reaches 2 one instruction before the unknown word ends the loop, so both are waited
    // for.
    EXPECT_TRUE(WaitFor([&] { return Reg(Reg::FSR0) == 2 && Ice().IsLoopFinished(); }));
    EXPECT_EQ(PressedKeys(), 0);
}

TEST_F(Controller, ImageSizes)
{
    // Words are harmless instructions (MOV A,#k) numbered by their address.
    auto pattern = [](int words) {
        std::vector<uint16_t> image(static_cast<size_t>(words));
        for (int k = 0; k < words; ++k)
            image[size_t(k)] = uint16_t(0x4E00 | (k & 0xFF));
        // Keeps the program counter inside the image: for 40 words the last one is 0xC000 | 39 =
        // 0xC027.
        image.back() = 0xC000 | uint16_t((words - 1) & 0x1FFF); // JMP to itself
        return image;
    };
    struct Case
    {
        const char* what;
        int words;
        int extraBytes;
        int loggedWords;
    };
    const Case cases[] = {
        {"odd length", 40, 1, 40},
        {"shorter than the cleared words", 5, 0, 5},
        {"longer than program memory", CCpu::kProgramWords + 3, 0, CCpu::kProgramWords + 3},
        {"empty", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // pattern(0) would call back() on an empty vector, which is undefined.
        std::vector<uint16_t> words = c.words ? pattern(c.words) : std::vector<uint16_t>{};
        // The closing jump of the overlong image lies past program memory and is cut off. The last
        // word that fits gets a fixed value, to be found again at the end of the case.
        if (c.words > CCpu::kProgramWords)
            words[CCpu::kProgramWords - 1] = 0x4EFF;
        QByteArray bytes = ImageBytes(words);
        bytes.append(QByteArray(c.extraBytes, char(0xAB)));
        const QString path = folder.filePath("sized.kxm");
        ASSERT_TRUE(WriteFile(path, bytes));
        LogCapture log;
        Start(path);
        const QStringList lines = log.Take();
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QString::number(c.loggedWords));
        EXPECT_EQ(lines[1], "1");
        StopAndJoin();
        const CCpu& cpu = Ice().Cpu();
        const int stored = std::min(c.words, int(CCpu::kProgramWords));
        for (int k = 0; k < std::min(stored, 40); ++k)
            ASSERT_EQ(cpu.ReadProgramWord(k), k >= 12 && k < 20 ? 0 : words[size_t(k)]) << k;
        // The address after the last stored word: 0 beyond a short image, as at word 40 after 40
        // words, or the first word again when memory is full, since addresses wrap.
        EXPECT_EQ(cpu.ReadProgramWord(stored), stored < CCpu::kProgramWords ? 0 : words[0]);
        if (c.words > CCpu::kProgramWords) {
            EXPECT_EQ(cpu.ReadProgramWord(CCpu::kProgramWords - 1), 0x4EFF);
        }
        emu.reset();
    }
}

TEST_F(Controller, KeyCodesOutsideTheTableAreIgnored)
{
    Start(WriteImage(kStartCounter));
    ASSERT_TRUE(Reports(1));
    LogCapture log;
    for (int code : {int(keys::kNull), keys::kLastKey + 1, -1, 1000}) {
        emu->ProcessBtnKey(code);
        EXPECT_FALSE(emu->PressKey(code));
        EXPECT_FALSE(emu->ReleaseKey(code));
    }
    // ON is not a key that can be held down: PressKey refuses it, while ProcessBtnKey acts on it.
    EXPECT_FALSE(emu->PressKey(keys::kOnKey));
    EXPECT_EQ(PressedKeys(), 0);
    EXPECT_FALSE(Ice().Cpu().KeyStatus().IsReleasePosted());
    EXPECT_TRUE(log.Take().isEmpty());
    // Still 1, so no code was mistaken for ON and restarted the firmware.
    EXPECT_EQ(Reg(Reg::FSR0), 1);
}

// Reads the scan lines while strobe line 1 is low and reports them in FSR0.
const char* const kScanLoop = "    LJMP main\n"
                              ".org 0x20\n"
                              "main: MOV A,#0xFF\n"
                              "    MOV PAPU,A\n"
                              "    MOV A,#0x00\n"
                              "    MOV PBDC,A\n"
                              "    MOV A,#0xFD\n"
                              "    MOV PORTB,A\n"
                              "    MOV A,#0x80\n"
                              "    MOV KEYCON,A\n"
                              "loop: MOV A,PORTA\n"
                              "    MOV FSR0,A\n"
                              "    JMP loop\n";

TEST_F(Controller, HeldKeyIsSeenByTheFirmwareAndLeavesWithinOnePass)
{
    Start(WriteImage(kScanLoop));
    ASSERT_TRUE(Reports(0xFF));
    ASSERT_TRUE(emu->PressKey(keys::kDigit5));
    EXPECT_TRUE(Reports(0xFD));
    EXPECT_EQ(Ice().Cpu().KeyStatus().AcceptFlag(0), 1);
    ASSERT_TRUE(emu->ReleaseKey(keys::kDigit5));
    EXPECT_TRUE(Reports(0xFF));
    EXPECT_TRUE(WaitFor([&] { return PressedKeys() == 0; }));

    // Pass by pass: the release is taken at the start of the next pass.
    StopAndJoin();
    emu->PressKey(keys::kDigit5);
    // The worst start is at MOV FSR0,A: that pass writes the old value, then come the JMP, the
    // read of PORTA and the write of the new one.
    EXPECT_EQ(Ice().RunPasses(4), 4); // the loop reads and reports within 4 instructions
    EXPECT_EQ(Reg(Reg::FSR0), 0xFD);
    emu->ReleaseKey(keys::kDigit5);
    EXPECT_EQ(Ice().RunPasses(1), 1);
    EXPECT_EQ(PressedKeys(), 0);
    EXPECT_FALSE(Ice().Cpu().KeyStatus().IsReleasePosted());
    // Read from the port itself, because one pass need not have brought the new value to FSR0.
    EXPECT_EQ((Reg(Reg::PORTA) >> 1) & 1, 1);
}

// The click's hold is timed on the host clock without blocking: the key is
// down when ProcessBtnKey returns and its release is posted once 50 ms have
// passed, not before.
TEST_F(Controller, ButtonPressHoldsTheKeyAndPostsItsRelease)
{
    Start(WriteImage(kScanLoop));
    ASSERT_TRUE(Reports(0xFF));
    // The virtual clock stands still unless the test moves it, so the due time can be compared
    // exactly: 50 ms are 50,000,000 ns after the click.
    const int64_t clicked = HostClock::Counter();
    emu->ProcessBtnKey(keys::kDigit5);
    EXPECT_TRUE(emu->KeysPending());
    EXPECT_EQ(emu->ClickReleaseDue(), clicked + CEmuCpu::kKeyPressMs * 1000000LL);
    EXPECT_TRUE(Reports(0xFD)); // the firmware sees it held
    HostClock::AdvanceVirtual(CEmuCpu::kKeyPressMs * 1000000LL - 1);
    emu->PlayClicks();
    EXPECT_TRUE(emu->KeysPending());
    EXPECT_FALSE(Ice().Cpu().KeyStatus().IsReleasePosted());
    EXPECT_EQ(Reg(Reg::FSR0), 0xFD);
    HostClock::AdvanceVirtual(1);
    emu->PlayClicks();
    EXPECT_FALSE(emu->KeysPending());
    // PlayClicks just posts the release; the loop's thread takes it in a later pass, so this has
    // to be waited for.
    EXPECT_TRUE(
        WaitFor([&] { return PressedKeys() == 0 && !Ice().Cpu().KeyStatus().IsReleasePosted(); }));
    EXPECT_TRUE(Reports(0xFF));
}

TEST_F(Controller, ClosingWhileAKeyIsHeldOrAfterAFailedRestart)
{
    const QString path = WriteImage(kScanLoop);
    Start(path);
    ASSERT_TRUE(Reports(0xFF));
    emu->PressKey(keys::kDigit5);
    ASSERT_TRUE(Reports(0xFD));
    LogCapture log;
    emu->Close();
    EXPECT_EQ(emu->Machine(), nullptr);
    emu->Close(); // a second Close finds nothing to do
    emu->ProcessBtnKey(keys::kDigit5);
    EXPECT_FALSE(emu->PressKey(keys::kDigit5));
    EXPECT_FALSE(emu->ComposeLCD(1.0).isNull()); // the last picture
    QStringList lines = log.Take();
    lines.removeAll("close2-1");
    EXPECT_EQ(lines, QStringList({"close1", "close2", "close3", "close4"}));
    emu.reset();

    Start(path);
    ASSERT_TRUE(Reports(0xFF));
    ASSERT_TRUE(QFile::remove(path));
    // The failed restart leaves a saved copy behind, so the destructor meets one that was never
    // restored.
    emu->ProcessBtnKey(keys::kOnKey);
    EXPECT_TRUE(emu->HasSavedDataMemory());
    emu.reset(); // frees the kept memory with the rest
}

TEST_F(Controller, LcdPictureFollowsDisplayRam)
{
    Start(WriteImage("loop: JMP loop\n"));
    const QImage blank = emu->ComposeLCD(1.0);
    ASSERT_EQ(blank.size(), QSize(770, 312));
    for (int column = 0; column < 192; ++column)
        Ice().Cpu().LCDRam().Write(3, column, 0xFF);
    const QImage drawn = emu->ComposeLCD(1.0);
    EXPECT_NE(drawn, blank);
    // Asleep with MS1 0 the display shows nothing.
    StopAndJoin();
    // Set after the loop has ended, so no pass can change it. The display RAM still holds the 0xFF
    // bytes, so the blank picture must come from the run state.
    Ice().Cpu().SetRunState(CCpu::Sleeping);
    EXPECT_EQ(emu->ComposeLCD(1.0), blank);
}

} // namespace
