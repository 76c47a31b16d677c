// The key matrix: the held keys' lines in the ports, acceptance, release,
// and the limits of the lists.
#include "MachineTestSupport.h"

#include <KeyTable.h>

#include <string>

namespace {

using namespace machinetest;

// A press joins the held list as soon as Down() returns, but its accept flag and its effect on the
// ports come only with the next Pass(). A release is merely posted by Up() and is taken by that
// pass too, so a test has to call Pass() before it reads a port.
class KeyStatus : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        ice->Reset();
        // Scan lines inputs with pull-ups, keys enabled, strobes outputs.
        SetReg(Reg::PAPU, 0xFF);
        SetReg(Reg::PADC, 0xFF);
        // KEYCON bit 0x80 is KE and bit 0x40 is SCAN. A direction bit of 1 makes a line an input,
        // 0 an output. With PORTB at 0xFF every strobe is high, so a held key reads 1 until a test
        // lowers its strobe.
        SetReg(Reg::KEYCON, 0x80);
        SetReg(Reg::PBDC, 0x00);
        SetReg(Reg::PORTB, 0xFF);
    }
    CKeyStatus& Keys() { return ice->Cpu().KeyStatus(); }
    void Down(int code)
    {
        const KeyTableEntry& k = keys::Entry(code);
        // The scan line's register and bit go first, then the strobe's; Up() must pass them in the
        // same order to name the same key.
        ice->KeyDown(k.scanRegister, k.scanBit, k.strobeRegister, k.strobeBit);
    }
    void Up(int code)
    {
        const KeyTableEntry& k = keys::Entry(code);
        ice->KeyUp(k.scanRegister, k.scanBit, k.strobeRegister, k.strobeBit);
    }
    // The key step of one pass of the machine loop.
    void Pass() { Keys().ServiceKeys(); }
    // With PORTA at 0xFD, PortABit(1) is (0xFD >> 1) & 1 = 0x7E & 1 = 0, and the other bits give
    // 1.
    int PortABit(int n) const { return (Reg(Reg::PORTA) >> n) & 1; }
    int PortBBit(int n) const { return (Reg(Reg::PORTB) >> n) & 1; }
};

// "5" (keys::kDigit5) is at strobe PORTB bit 1, scan PORTA bit 1.

TEST_F(KeyStatus, HeldKeyDrivesItsScanLineFromTheLineModel)
{
    struct Case
    {
        const char* what;
        int pbdc, keycon, portb, level;
    };
    // "5" is on strobe bit 1, so 0xFD lowers its strobe and 0xFE only its neighbour's. With PBDC
    // 0xFE the key's own strobe is an input, yet SCAN still pulls the line low through it; with no
    // strobe an output, SCAN has no effect.
    const Case cases[] = {
        {"its strobe driven low", 0x00, 0x80, 0xFD, 0},
        {"its strobe driven high", 0x00, 0x80, 0xFF, 1},
        {"another strobe low", 0x00, 0x80, 0xFE, 1},
        {"SCAN pulls every strobe low", 0x00, 0xC0, 0xFF, 0},
        {"SCAN with one strobe an output", 0xFE, 0xC0, 0xFF, 0},
        {"all strobes inputs", 0xFF, 0x80, 0x00, 1},
        {"all strobes inputs, SCAN", 0xFF, 0xC0, 0x00, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset drops the key held by the row before, so this row's key is entry 0 again for
        // AcceptFlag(0).
        ice->Reset();
        SetReg(Reg::PAPU, 0xFF);
        SetReg(Reg::PADC, 0xFF);
        SetReg(Reg::KEYCON, c.keycon);
        SetReg(Reg::PBDC, c.pbdc);
        SetReg(Reg::PORTB, c.portb);
        Down(keys::kDigit5);
        Pass();
        EXPECT_EQ(PortABit(1), c.level);
        EXPECT_EQ(Keys().AcceptFlag(0), 1);
        // The other scan lines keep their pull-ups.
        EXPECT_EQ(Reg(Reg::PORTA) | 0x02, 0xFF);
        // A key that reads 1 now reads 0 once its strobe goes low, and back.
        if (c.pbdc == 0x00 && c.keycon == 0x80) {
            // The strobe is set opposite to the row's level: a row that read 0 gets 0xFF and must
            // now read 1, a row that read 1 gets 0xFD and must read 0.
            SetReg(Reg::PORTB, c.level ? 0xFD : 0xFF);
            Pass();
            EXPECT_EQ(PortABit(1), c.level ^ 1);
        }
    }
}

// A held key's lines are driven again only after something the line model
// reads has changed: every such change while the key stays down must show
// at the next pass, and passes without one must keep the lines.
TEST_F(KeyStatus, HeldKeyFollowsEachInputOfTheLineModel)
{
    SetReg(Reg::PORTB, 0xFD);
    Down(keys::kDigit5);
    Pass();
    ASSERT_EQ(PortABit(1), 0);
    struct Step
    {
        const char* what;
        int reg, value, level;
    };
    // The steps build on each other, as each writes one register and the rest keep their values,
    // so their order matters. PBPU becomes 0xFD first so that turning the strobes into inputs
    // leaves PORTB reading the same; only the change of PBDC can then raise the line.
    const Step steps[] = {
        {"its strobe driven high", Reg::PORTB, 0xFF, 1},
        {"SCAN pulls the strobes low", Reg::KEYCON, 0xC0, 0},
        {"SCAN off: the key holds its strobe low", Reg::KEYCON, 0x80, 0},
        {"its strobe driven high again", Reg::PORTB, 0xFF, 1},
        {"its strobe driven low", Reg::PORTB, 0xFD, 0},
        {"strobe pull-ups as the port reads", Reg::PBPU, 0xFD, 0},
        {"strobes made inputs, the port reading the same", Reg::PBDC, 0xFF, 1},
        {"strobes outputs again (latch low)", Reg::PBDC, 0x00, 0},
        {"another strobe low", Reg::PORTB, 0xFE, 1},
        {"scan line an output: not driven", Reg::PADC, 0xFD, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SetReg(step.reg, step.value);
        Pass();
        EXPECT_EQ(PortABit(1), step.level);
        for (int i = 0; i < 3; ++i)
            Pass();
        EXPECT_EQ(PortABit(1), step.level);
    }
    // A key pressed while another is held is driven at once.
    SetReg(Reg::PADC, 0xFF);
    // These passes use up the change of PADC, leaving the new key as the only reason to drive
    // lines again.
    for (int i = 0; i < 3; ++i)
        Pass();
    Down(keys::kDigit1); // strobe PORTB bit 0, scan PORTA bit 0
    Pass();
    EXPECT_EQ(Keys().AcceptFlag(1), 1);
}

TEST_F(KeyStatus, ScanLineReadiness)
{
    struct Case
    {
        const char* what;
        int syscon, padc, keycon, bit;
        bool ready;
    };
    const Case cases[] = {
        {"input, KE", 0x10, 0xFF, 0x80, 1, true},
        {"input, SCAN without KE", 0x10, 0xFF, 0x40, 1, true},
        {"input, neither KE nor SCAN", 0x10, 0xFF, 0x00, 1, false},
        {"an output line", 0x10, 0xFD, 0x80, 1, false},
        {"line 7 is always ready", 0x10, 0x00, 0x00, 7, true},
        {"SFRBANK hides every line", 0x90, 0xFF, 0x80, 1, false},
        {"SFRBANK hides line 7 too", 0x90, 0xFF, 0x80, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have left SFRBANK (0x80) set, so it is cleared before PADC and KEYCON
        // are written. The row's own SYSCON value goes in last.
        SetReg(Reg::SYSCON, 0x10);
        SetReg(Reg::PADC, c.padc);
        SetReg(Reg::KEYCON, c.keycon);
        SetReg(Reg::SYSCON, c.syscon);
        EXPECT_EQ(Keys().IsScanLineReady(Reg::PORTA, c.bit), c.ready);
    }
}

TEST_F(KeyStatus, LineModelLevels)
{
    // A scan line's 0.6 or 0.4 lies between a low strobe's 0.0 and a high strobe's 0.9. The writes
    // below add up: SCAN takes strobe 0 from 0.9 to 0.0, and as an input strobe 1 is at 0.9
    // although SCAN is still on.
    SetReg(Reg::PORTB, 0xFD);
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTA, 1), 0.6);
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTB, 0), 0.9);
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTB, 1), 0.0);
    SetReg(Reg::PAPU, 0xFD); // scan line 1 reads 0
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTA, 1), 0.4);
    SetReg(Reg::KEYCON, 0xC0);
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTB, 0), 0.0);
    SetReg(Reg::PBDC, 0xFF);
    EXPECT_DOUBLE_EQ(Keys().GetRealVoltage(Reg::PORTB, 1), 0.9);
}

TEST_F(KeyStatus, UnreadyKeyIsNotAcceptedAndItsReleaseChangesNothing)
{
    SetReg(Reg::PADC, 0xFD); // scan line 1 is an output
    SetReg(Reg::PORTB, 0xFD);
    // Taken after the register writes, so that any later difference comes from the key.
    const int porta = Reg(Reg::PORTA), portb = Reg(Reg::PORTB);
    Down(keys::kDigit5);
    Pass();
    EXPECT_EQ(Keys().AcceptFlag(0), 0);
    EXPECT_EQ(Reg(Reg::PORTA), porta);
    Up(keys::kDigit5);
    Pass();
    EXPECT_EQ(Keys().PressedKeyCount(), 0);
    EXPECT_EQ(Reg(Reg::PORTA), porta);
    EXPECT_EQ(Reg(Reg::PORTB), portb);
}

TEST_F(KeyStatus, SfrBankFreezesEvaluation)
{
    SetReg(Reg::PORTB, 0xFD);
    SetReg(Reg::SYSCON, 0x90);
    Down(keys::kDigit5);
    Pass();
    EXPECT_EQ(Keys().AcceptFlag(0), 0);
    SetReg(Reg::SYSCON, 0x10);
    // Still 1 with the normal bank back: the pass under SFRBANK drove nothing, and the switch
    // itself does not evaluate the key.
    EXPECT_EQ(PortABit(1), 1);
    Pass();
    EXPECT_EQ(Keys().AcceptFlag(0), 1);
    EXPECT_EQ(PortABit(1), 0);
}

TEST_F(KeyStatus, ReleaseReturnsBothLinesToTheirPullUps)
{
    for (const int pbpu : {0x02, 0x00}) {
        SCOPED_TRACE(pbpu);
        SetReg(Reg::PBPU, pbpu);
        SetReg(Reg::PORTB, 0xFD); // the key's strobe driven low
        Down(keys::kDigit5);
        Pass();
        ASSERT_EQ(PortABit(1), 0);
        ASSERT_EQ(PortBBit(1), 0);
        Up(keys::kDigit5);
        EXPECT_TRUE(Keys().IsReleasePosted());
        Pass(); // the release is taken first: the key is gone in this pass
        EXPECT_FALSE(Keys().IsReleasePosted());
        EXPECT_EQ(Keys().PressedKeyCount(), 0);
        EXPECT_EQ(PortABit(1), 1); // PAPU bit 1
        // The strobe's pull-up is bit 1 of PBPU: 0x02 >> 1 = 1 and 0x00 >> 1 = 0. The low level
        // driven before the release must not remain in the first case.
        EXPECT_EQ(PortBBit(1), pbpu >> 1);
    }
}

TEST_F(KeyStatus, OneReleaseRemovesOnlyTheFirstOfTwoEqualEntries)
{
    Down(keys::kDigit5);
    Down(keys::kAdd);
    Down(keys::kDigit5);
    ASSERT_EQ(Keys().PressedKeyCount(), 3);
    Up(keys::kDigit5);
    Pass();
    ASSERT_EQ(Keys().PressedKeyCount(), 2);
    // A line is coded as register * 256 + bit. The list was 5, Add, 5; removing the first 5 moves
    // Add (scan bit 3) to the front and keeps the order of the rest.
    EXPECT_EQ(Keys().PressedKey(0).scanLine, Reg::PORTA * 256 + 3);
    EXPECT_EQ(Keys().PressedKey(1).scanLine, Reg::PORTA * 256 + 1);
    EXPECT_EQ(Keys().PressedKey(1).strobeLine, Reg::PORTB * 256 + 1);
}

TEST_F(KeyStatus, ListsHoldAThousandKeysAndStrayReleasesAreDropped)
{
    for (int i = 0; i < CKeyStatus::kMaxKeys; ++i)
        Down(keys::kDigit5);
    // Add is on scan bit 3, so if it had overwritten an entry, the loop below would find a line
    // other than bit 1.
    Down(keys::kAdd); // no room: ignored
    EXPECT_EQ(Keys().PressedKeyCount(), CKeyStatus::kMaxKeys);
    for (int i = 0; i < CKeyStatus::kMaxKeys; ++i)
        EXPECT_EQ(Keys().PressedKey(i).scanLine, Reg::PORTA * 256 + 1);

    // A release of a key that is not held changes neither list nor port.
    SetReg(Reg::PORTB, 0xFF);
    Pass();
    const int porta = Reg(Reg::PORTA), portb = Reg(Reg::PORTB);
    Up(keys::kAdd);
    Pass();
    EXPECT_EQ(Keys().PressedKeyCount(), CKeyStatus::kMaxKeys);
    EXPECT_FALSE(Keys().IsReleasePosted());
    EXPECT_EQ(Reg(Reg::PORTA), porta);
    EXPECT_EQ(Reg(Reg::PORTB), portb);
}

TEST_F(KeyStatus, LaterReleaseReplacesOneNotYetTaken)
{
    Down(keys::kDigit5);
    Down(keys::kAdd);
    Up(keys::kDigit5);
    // There is room for one posted release, so this one overwrites that of "5". The pass removes
    // only Add, and "5" stays held.
    Up(keys::kAdd);
    Pass();
    ASSERT_EQ(Keys().PressedKeyCount(), 1);
    EXPECT_EQ(Keys().PressedKey(0).scanLine, Reg::PORTA * 256 + 1);
}

TEST_F(KeyStatus, ClearKeepsThePostedReleaseAndInitializeDropsIt)
{
    Down(keys::kDigit5);
    Up(keys::kDigit5);
    ice->Reset(); // ClearKeys
    EXPECT_EQ(Keys().PressedKeyCount(), 0);
    EXPECT_TRUE(Keys().IsReleasePosted());
    EXPECT_TRUE(Keys().HasWork());
    // Pressed again so that Initialize() has both a held key and a posted release to drop.
    Down(keys::kDigit5);
    ice->Initialize();
    EXPECT_EQ(Keys().PressedKeyCount(), 0);
    EXPECT_FALSE(Keys().IsReleasePosted());
    EXPECT_FALSE(Keys().HasWork());
}

TEST_F(KeyStatus, NoWorkWithoutHeldKeyOrPostedRelease)
{
    EXPECT_FALSE(Keys().HasWork());
    Down(keys::kDigit5);
    EXPECT_TRUE(Keys().HasWork());
    Up(keys::kDigit5);
    Pass();
    EXPECT_FALSE(Keys().HasWork());
    Up(keys::kDigit5); // a stray release is work until a pass takes it
    EXPECT_TRUE(Keys().HasWork());
    Pass();
    EXPECT_FALSE(Keys().HasWork());
}

TEST(KeyTable, EveryMatrixCrossingHoldsOneKey)
{
    int crossings[8][7] = {};
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code) {
        const KeyTableEntry& k = keys::Entry(code);
        if (code == keys::kOnKey) {
            EXPECT_FALSE(keys::IsMatrixKey(code));
            // The four fields or-ed together give 0 only if each is 0: the ON key has no place in
            // the matrix, and the checks below do not apply to it.
            EXPECT_EQ(k.strobeRegister | k.strobeBit | k.scanRegister | k.scanBit, 0);
            continue;
        }
        ASSERT_TRUE(keys::IsMatrixKey(code));
        EXPECT_EQ(k.strobeRegister, Reg::PORTB) << k.name;
        EXPECT_EQ(k.scanRegister, Reg::PORTA) << k.name;
        // Both bits index the array next, so a value out of range has to end the test here, before
        // the write.
        ASSERT_LT(k.strobeBit, 8);
        ASSERT_LT(k.scanBit, 7);
        ++crossings[k.strobeBit][k.scanBit];
        // Finding the code again from the name also proves that no two matrix keys share a name.
        EXPECT_EQ(keys::CodeOf(k.name), code);
    }
    for (int b = 0; b < 8; ++b)
        for (int a = 0; a < 7; ++a)
            EXPECT_EQ(crossings[b][a], a == 6 && b != 0 ? 0 : 1) << "strobe " << b << " scan " << a;
    EXPECT_STREQ(keys::Entry(0).name, "Null");
    EXPECT_STREQ(keys::Entry(51).name, "Null");
    EXPECT_EQ(keys::CodeOf("Equ"), 23);
}

} // namespace
