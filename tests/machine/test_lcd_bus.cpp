// The display controller on PORTD (control lines) and PORTE (data bus):
// address commands, data writes and reads, read-modify-write, status reads,
// abandoned cycles, and the page the picture gets.
#include "MachineTestSupport.h"

#include <array>

namespace {

using namespace machinetest;

// PORTD: bit 0 RD, bit 4 CS, bit 6 A0, bit 7 WR; strobes and CS active low.
constexpr int kNotSelected = 0x91;
// CS is low and both strobes are high: 0x80 for WR plus 0x01 for RD. A0 low marks a command.
constexpr int kCommandIdle = 0x81;
constexpr int kCommandWrite = 0x01;
// With A0 low, lowering RD asks for the status instead of display data.
constexpr int kStatusRead = 0x80;
// The command idle value with A0, 0x40, raised. Dropping WR from it gives 0x41 and dropping RD
// gives 0xC0, the two strobes below.
constexpr int kDataIdle = 0xC1;
constexpr int kDataWrite = 0x41;
constexpr int kDataRead = 0xC0;

// Drives the controller through the ports as a program would. Each helper lowers a strobe for one
// cycle and raises it in the next, and a write takes effect on that second cycle. Page, column and
// mode stay in the controller between helpers, so the order of calls within a test matters.
class LcdBus : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        ice->Reset();
        SetReg(Reg::PDECON, 0x00); // ports D and E drive their pins
        // CS goes from high to low with both strobes at rest, so each test begins selected and
        // with no transfer under way.
        Lines(kNotSelected);
        Lines(kCommandIdle);
        ASSERT_EQ(Lcd().busState, CIce::LcdSelected);
    }

    const CIce::LcdControllerState& Lcd() const { return ice->LcdController(); }
    CLCDRam& Ram() { return ice->Cpu().LCDRam(); }

    // The lines of one pass, and the bus cycle that samples them.
    void Lines(int portd)
    {
        // The controller looks at the port only when a bus cycle runs, so the lines have to be in
        // place first.
        SetReg(Reg::PORTD, portd);
        ice->LCDBusCycle();
    }
    void Command(int c)
    {
        // The byte has to be on the bus before WR rises, because that is when it is taken.
        SetReg(Reg::PORTE, c);
        Lines(kCommandWrite);
        Lines(kCommandIdle);
    }
    // The column travels in two halves, the high one first: page 2, column 0x15 is sent as 0xB2,
    // 0x11, 0x05. After these commands the next data read is only a fetch.
    void Address(int page, int column)
    {
        Command(0xB0 | page);
        Command(0x10 | (column >> 4));
        Command(column & 0x0F);
    }
    void Write(int value)
    {
        SetReg(Reg::PORTE, value);
        Lines(kDataWrite);
        Lines(kDataIdle);
    }
    // Returns what PORTE holds after the cycle. When the controller puts nothing on the bus, that
    // is the value from before.
    int Read()
    {
        Lines(kDataRead);
        Lines(kDataIdle);
        return Reg(Reg::PORTE);
    }
    // Every cell of display RAM.
    std::array<int32_t, 8 * 192> Snapshot() const
    {
        std::array<int32_t, 8 * 192> cells;
        // Page p fills the 192 cells from p * 192, so the eight pages cover the whole array and
        // none of it stays uninitialised.
        for (int p = 0; p < 8; ++p)
            ice->Cpu().LCDRam().ReadPage(p, &cells[size_t(p * 192)]);
        return cells;
    }
};

TEST_F(LcdBus, AddressCommandsThenEightWrites)
{
    Command(0xB2);
    Command(0x11);
    Command(0x05);
    for (int i = 0; i < 8; ++i)
        Write(0xA0 + i);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Ram().Read(2, 0x15 + i), 0xA0 + i);
    // The cells on both sides of the run, 0x15 to 0x1C, must stay untouched.
    EXPECT_EQ(Ram().Read(2, 0x14), 0);
    EXPECT_EQ(Ram().Read(2, 0x1D), 0);
    EXPECT_EQ(Lcd().page, 2);
    EXPECT_EQ(Lcd().column, 0x1D);
}

TEST_F(LcdBus, AFullPageOfWritesMovesToTheNextPage)
{
    Address(3, 0);
    for (int i = 0; i < 192; ++i)
        Write(i & 0xFF);
    // The column wraps at 192, the width of the display, and takes the page with it.
    EXPECT_EQ(Lcd().page, 4);
    EXPECT_EQ(Lcd().column, 0);
    for (int i = 0; i < 192; ++i)
        ASSERT_EQ(Ram().Read(3, i), i & 0xFF);
    // No address is sent in between: the write goes where the wrap left off.
    Write(0x5A);
    EXPECT_EQ(Ram().Read(4, 0), 0x5A);
}

TEST_F(LcdBus, WritesPastTheLastPageOrColumnAreIgnored)
{
    Address(7, 191);
    Write(0x11);
    // The page does not wrap round to 0, so a write that follows cannot overwrite the top of the
    // picture.
    EXPECT_EQ(Lcd().page, 8);
    EXPECT_EQ(Lcd().column, 0);
    // Taken after the one valid write, so any later difference comes from a write that should have
    // been ignored.
    const auto before = Snapshot();
    Write(0x22); // page 8
    Address(2, 0xFF);
    Write(0x33); // column 255
    // Ignored writes still advance the column, and here it passes 255 without wrapping.
    EXPECT_EQ(Lcd().column, 0x100);
    Write(0x44);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Ram().Read(7, 191), 0x11);
}

TEST_F(LcdBus, FirstReadAfterAnAddressOnlyFetches)
{
    Ram().Write(1, 5, 0x11);
    Ram().Write(1, 6, 0x22);
    Address(1, 5);
    // A marker that differs from both stored bytes, so getting it back proves the fetch left the
    // port alone.
    SetReg(Reg::PORTE, 0x77);
    EXPECT_EQ(Read(), 0x77); // nothing on the bus
    EXPECT_EQ(Lcd().column, 5);
    EXPECT_EQ(Lcd().dummyReadDone, 1);
    EXPECT_EQ(Read(), 0x11);
    EXPECT_EQ(Lcd().column, 6);
    EXPECT_EQ(Read(), 0x22);
    EXPECT_EQ(Lcd().column, 7);
    // Every address command starts with a fetch again.
    Command(0x05);
    // The command itself went over PORTE, so the marker has to be set again. The command replaced
    // only the low half of the column, taking it from 7 back to 5.
    SetReg(Reg::PORTE, 0x77);
    EXPECT_EQ(Read(), 0x77);
    EXPECT_EQ(Read(), 0x11);
}

TEST_F(LcdBus, ReadModifyWriteKeepsTheColumnForReadsOnly)
{
    Ram().Write(0, 10, 0x0F);
    Ram().Write(0, 11, 0xF0);
    Address(0, 10);
    // Enters the mode and remembers column 10 for the command that ends it.
    Command(0xE0);
    EXPECT_EQ(Lcd().readModifyWrite, 1);
    Read(); // the fetch
    EXPECT_EQ(Read(), 0x0F);
    EXPECT_EQ(Read(), 0x0F);
    EXPECT_EQ(Lcd().column, 10);
    Write(0x3C);
    EXPECT_EQ(Lcd().column, 11);
    // No new fetch is needed after a write: the next read already gives the byte at column 11.
    EXPECT_EQ(Read(), 0xF0);
    Write(0xC3);
    EXPECT_EQ(Lcd().column, 12);
    Command(0xEE);
    EXPECT_EQ(Lcd().readModifyWrite, 0);
    // Leaving the mode goes back to the remembered column 10, not on from 12.
    EXPECT_EQ(Lcd().column, 10);
    EXPECT_EQ(Ram().Read(0, 10), 0x3C);
    EXPECT_EQ(Ram().Read(0, 11), 0xC3);
    // Outside the mode reads advance again (after the fetch).
    Read();
    Read();
    EXPECT_EQ(Lcd().column, 11);
}

TEST_F(LcdBus, StatusReadClearsOnlyTheBusyBit)
{
    Address(5, 0x42);
    Write(0x99);
    const auto before = Snapshot();
    SetReg(Reg::PORTE, 0xFF);
    Lines(kStatusRead);
    EXPECT_EQ(Lcd().busState, CIce::LcdStatusRead);
    // 0xFF without bit 4, 0x10, is 0xEF. The other bits keep what the port held.
    EXPECT_EQ(Reg(Reg::PORTE), 0xEF);
    Lines(kStatusRead); // the cycle lasts while RD is low
    EXPECT_EQ(Lcd().busState, CIce::LcdStatusRead);
    Lines(kCommandIdle);
    EXPECT_EQ(Lcd().busState, CIce::LcdSelected);
    EXPECT_EQ(Lcd().page, 5);
    // 0x43 comes from the write before the status read; the status read adds no step.
    EXPECT_EQ(Lcd().column, 0x43);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LcdBus, AbandonedDataWriteWritesNothing)
{
    struct Case
    {
        const char* what;
        int lines;
    };
    // Each case changes one line while WR stays low: 0x41 becomes 0x51, 0x40 or 0x01. The last
    // value is the same as kCommandWrite.
    const Case cases[] = {
        {"CS raised", kDataWrite | 0x10},
        {"RD lowered", kDataWrite & ~0x01},
        {"A0 lowered", kDataWrite & ~0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Idle lines first, so that whatever the case before left on the bus has ended when the
        // address is sent.
        Lines(kCommandIdle);
        Lines(kCommandIdle);
        Address(6, 20);
        SetReg(Reg::PORTE, 0x5A);
        Lines(kDataWrite);
        ASSERT_EQ(Lcd().busState, CIce::LcdDataWrite);
        Lines(c.lines);
        EXPECT_NE(Lcd().busState, CIce::LcdDataWrite);
        Lines(kDataIdle); // WR rises too late
        EXPECT_EQ(Ram().Read(6, 20), 0);
        EXPECT_EQ(Lcd().column, 20);
    }
}

TEST_F(LcdBus, ModeCommandsChangeNoAddressAndUnknownBytesAreIgnored)
{
    Address(4, 0x33);
    // Address commands clear the fetch mark, so setting it here lets the loop notice a byte
    // wrongly taken for one.
    Read(); // the fetch is done
    const auto before = Snapshot();
    for (int c : {0xAF, 0xAE, 0x40, 0x7F, 0xE5, 0xFF, 0xA0}) {
        SCOPED_TRACE(c);
        Command(c);
        EXPECT_EQ(Lcd().page, 4);
        EXPECT_EQ(Lcd().column, 0x33);
        EXPECT_EQ(Lcd().dummyReadDone, 1);
    }
    // The low six bits of 0x7F. The bytes sent after it must not alter the start line.
    EXPECT_EQ(Lcd().startLine, 0x3F);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LcdBus, ChipSelectEndsTheSelection)
{
    Lines(kNotSelected);
    EXPECT_EQ(Lcd().busState, CIce::LcdNotSelected);
    // This byte would select page 1 if it were taken, so page 0 below shows that it was not.
    SetReg(Reg::PORTE, 0xB1);
    Lines(kCommandWrite | 0x10); // strobes while not selected do nothing
    Lines(kCommandIdle | 0x10);
    EXPECT_EQ(Lcd().page, 0);
    Lines(kCommandIdle);
    EXPECT_EQ(Lcd().busState, CIce::LcdSelected);
}

TEST_F(LcdBus, ResetClearsTheControllerAndDisplayRam)
{
    Address(3, 0x20);
    Command(0xE0);
    Write(0x12);
    // Leaves a write half done, so Reset has an open bus cycle to clear as well as the address,
    // the mode and the stored byte.
    Lines(kDataWrite);
    ice->Reset();
    const CIce::LcdControllerState& lcd = Lcd();
    EXPECT_EQ(lcd.busState, 0);
    EXPECT_EQ(lcd.page, 0);
    EXPECT_EQ(lcd.column, 0);
    EXPECT_EQ(lcd.readModifyWrite, 0);
    EXPECT_EQ(lcd.savedColumn, 0);
    EXPECT_EQ(lcd.dummyReadDone, 0);
    std::array<int32_t, 8 * 192> zeros{};
    EXPECT_EQ(Snapshot(), zeros);
}

TEST_F(LcdBus, PageForThePictureIsBlankWhileAsleepWithMs1Clear)
{
    // A different value on each page, 0x80 to 0x87, so a mix-up of pages shows.
    for (int p = 0; p < 8; ++p)
        Ram().Write(p, 7, 0x80 | p);
    int32_t page[192];
    struct Case
    {
        int runState, syscon;
        bool blank;
    };
    // Blank needs both conditions. 0x12 differs from 0x10 only in bit 1, which brings the picture
    // back during sleep, and the other run states show it even with that bit clear.
    const Case cases[] = {
        {CCpu::Sleeping, 0x10, true}, {CCpu::Sleeping, 0x12, false}, {CCpu::Idle, 0x10, false},
        {CCpu::RunMain, 0x11, false}, {CCpu::RunSub, 0x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runState * 0x100 + c.syscon);
        SetReg(Reg::SYSCON, c.syscon);
        ice->Cpu().SetRunState(c.runState);
        for (int p = 0; p < 8; ++p) {
            // Filled with -1 so that a column the call fails to write cannot pass for a blank one.
            std::fill(std::begin(page), std::end(page), -1);
            ice->GetLCDPage(p, page);
            EXPECT_EQ(page[7], c.blank ? 0 : 0x80 | p);
            EXPECT_EQ(page[191], 0);
        }
        EXPECT_EQ(Ram().Read(3, 7), 0x83); // display RAM keeps its contents
    }
}

// A bus at rest (what the machine's rest asks) is one that a cycle with the
// same lines leaves exactly as it is, in every state a walk over random
// lines reaches; every state has lines at which it rests.
TEST_F(LcdBus, ABusAtRestIsOneThatACycleLeavesAsItIs)
{
    // A fixed seed makes the walk the same on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFF;
    };
    constexpr int kLineBits[] = {0x01, 0x10, 0x40, 0x80};
    // Counts the resting steps by bus state, so the state values must stay below 64.
    std::array<int, 64> restsIn{};
    for (int step = 0; step < 20000; ++step) {
        int lines = 0;
        const uint32_t r = next();
        // Each of the low four random bits decides one line, which makes all sixteen combinations
        // possible.
        for (int b = 0; b < 4; ++b)
            if (r & (1u << b))
                lines |= kLineBits[b];
        SetReg(Reg::PORTE, int(next()));
        SetReg(Reg::PORTD, lines);
        // A bus not at rest just takes its cycle; this is how the walk reaches other states.
        if (!ice->IsLcdBusAtRest()) {
            ice->LCDBusCycle();
            continue;
        }
        // A copy, because Lcd() returns a reference to the live state, which the cycle could
        // change.
        const CIce::LcdControllerState before = Lcd();
        const int32_t porte = Reg(Reg::PORTE);
        // Page can reach 8 and column can pass 191, so both are folded back to name a real cell.
        const int32_t cell = Ram().Read(before.page & 7, before.column % 192);
        ice->LCDBusCycle();
        const CIce::LcdControllerState& after = Lcd();
        ASSERT_EQ(after.busState, before.busState) << "lines " << lines;
        ASSERT_EQ(after.page, before.page);
        ASSERT_EQ(after.column, before.column);
        ASSERT_EQ(after.dummyReadDone, before.dummyReadDone);
        ASSERT_EQ(Reg(Reg::PORTE), porte);
        ASSERT_EQ(Ram().Read(before.page & 7, before.column % 192), cell);
        ASSERT_TRUE(ice->IsLcdBusAtRest());
        ++restsIn[size_t(before.busState)];
    }
    // Without this the walk could pass while never testing some state at rest.
    for (int state : {CIce::LcdNotSelected, CIce::LcdSelected, CIce::LcdCommandWrite,
                      CIce::LcdStatusRead, CIce::LcdDataWrite, CIce::LcdDataRead})
        EXPECT_GT(restsIn[size_t(state)], 0) << "state " << state;
}

} // namespace
