// The key-scan program (firmware/keyscan.s) through the whole path: it
// draws on the LCD over the PORTD/PORTE bus, scans the key matrix, and counts
// its starts in memory that the ON key keeps.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <KeyTable.h>

namespace {

using namespace machinetest;

// The firmware's font lies at program word 0x400: 8 bytes per glyph, glyphs
// 0..15 the hexadecimal digits, then K V - space and more letters.
constexpr int kFontByte = 0x400 * 2;
constexpr int kGlyphK = 16, kGlyphDash = 18;
constexpr int kGlyphWidth = 6; // five columns and a gap

class KeyScanProgram : public MachineTest
{
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        const kv9asm::AssemblyResult program =
            kv9asm::AssembleFile(QStringLiteral(KV9_KEYSCAN_SOURCE));
        ASSERT_TRUE(program.ok) << program.errors.join('\n').toStdString();
        const QString image = folder.filePath("keyscan.kxm");
        ASSERT_TRUE(WriteFile(image, ImageBytes(program.words)));
        emu = std::make_unique<CEmuCpu>(image);
        // Pass by pass on this thread from here on.
        Ice().Stop();
        ASSERT_TRUE(Ice().WaitForLoopEnd());
        ASSERT_TRUE(PassUntil([&] { return Cell(0, kIconColumns[0]) == 1; }));
    }
    void TearDown() override
    {
        emu.reset();
        MachineTest::TearDown();
    }

    CIce& Ice() { return *emu->Machine(); }
    int32_t Cell(int page, int column) { return Ice().Cpu().LCDRam().Read(page, column); }
    int FontColumn(int glyph, int i)
    {
        const int address = kFontByte + glyph * 8 + i;
        const uint16_t word = Ice().Cpu().ReadProgramWord(address >> 1);
        return address & 1 ? word >> 8 : word & 0xFF;
    }
    // True when the glyph is drawn at the column.
    bool Shows(int page, int column, int glyph)
    {
        for (int i = 0; i < 5; ++i)
            if (Cell(page, column + i) != FontColumn(glyph, i))
                return false;
        return Cell(page, column + 5) == 0;
    }
    bool PassUntil(const std::function<bool()>& condition, int64_t limit = 20000000)
    {
        for (int64_t done = 0; done < limit; done += 1000) {
            if (condition())
                return true;
            if (Ice().RunPasses(1000) != 1000)
                return false;
        }
        return condition();
    }

    // The columns of the status icons the firmware steps through.
    static constexpr int kIconColumns[] = {7, 15, 23};
    // "PRESSES " and "ON " are 8 and 3 glyphs long.
    static constexpr int kPressDigits = 8 * kGlyphWidth, kStartDigits = 3 * kGlyphWidth;
    // "KEY " is 4 glyphs long.
    static constexpr int kKeyDigits = 4 * kGlyphWidth;

    std::unique_ptr<CEmuCpu> emu;
};

TEST_F(KeyScanProgram, DrawsTheBannerAndItsCounts)
{
    EXPECT_TRUE(Shows(1, 0, kGlyphK));
    EXPECT_TRUE(Shows(1, kGlyphWidth, kGlyphK + 1)); // V
    EXPECT_TRUE(Shows(3, kKeyDigits, kGlyphDash));
    EXPECT_TRUE(Shows(5, kPressDigits, 0));
    EXPECT_TRUE(Shows(5, kPressDigits + kGlyphWidth, 0));
    EXPECT_TRUE(Shows(7, kStartDigits, 0));
    EXPECT_TRUE(Shows(7, kStartDigits + kGlyphWidth, 1));
    // Line 0 carries only the one icon.
    for (int column = 0; column < 192; ++column)
        EXPECT_EQ(Cell(0, column), column == kIconColumns[0] ? 1 : 0) << column;
    // The program drives the bus with PDECON 0: ports D and E are outputs.
    EXPECT_EQ(Ice().Cpu().Registers().GetRegister(Reg::PDECON), 0);
}

TEST_F(KeyScanProgram, KeyPressShowsTheKeysLinesOnce)
{
    ASSERT_TRUE(emu->PressKey(keys::kAdd)); // strobe 1, scan 3
    ASSERT_TRUE(PassUntil([&] { return Shows(5, kPressDigits + kGlyphWidth, 1); }));
    ASSERT_TRUE(PassUntil([&] { return Cell(0, kIconColumns[1]) == 1; }));
    EXPECT_TRUE(Shows(3, kKeyDigits, 1));
    EXPECT_TRUE(Shows(3, kKeyDigits + kGlyphWidth, 3));
    EXPECT_EQ(Cell(0, kIconColumns[0]), 0);
    // Held on, the key is one press.
    EXPECT_EQ(Ice().RunPasses(200000), 200000);
    EXPECT_TRUE(Shows(5, kPressDigits + kGlyphWidth, 1));
    ASSERT_TRUE(emu->ReleaseKey(keys::kAdd));
    EXPECT_EQ(Ice().RunPasses(1), 1);
    EXPECT_EQ(Ice().Cpu().KeyStatus().PressedKeyCount(), 0);

    EXPECT_EQ(Ice().RunPasses(20000), 20000); // the firmware sees the key gone
    emu->PressKey(keys::kEqu);                // strobe 0, scan 6
    ASSERT_TRUE(PassUntil([&] { return Shows(5, kPressDigits + kGlyphWidth, 2); }));
    ASSERT_TRUE(PassUntil([&] { return Cell(0, kIconColumns[2]) == 1; }));
    EXPECT_TRUE(Shows(3, kKeyDigits, 0));
    EXPECT_TRUE(Shows(3, kKeyDigits + kGlyphWidth, 6));
    emu->ReleaseKey(keys::kEqu);
}

TEST_F(KeyScanProgram, OnKeepsTheCountsAndCountsTheStart)
{
    emu->PressKey(keys::kAdd);
    ASSERT_TRUE(PassUntil([&] { return Shows(5, kPressDigits + kGlyphWidth, 1); }));
    emu->ReleaseKey(keys::kAdd);
    Ice().RunPasses(1);

    emu->ProcessBtnKey(keys::kOnKey); // the worker thread runs from here on
    EXPECT_TRUE(WaitFor([&] { return Shows(7, kStartDigits + kGlyphWidth, 2); }));
    EXPECT_TRUE(WaitFor([&] { return Shows(5, kPressDigits + kGlyphWidth, 1); }));
    EXPECT_TRUE(WaitFor([&] { return Shows(3, kKeyDigits + kGlyphWidth, 3); }));
}

} // namespace
