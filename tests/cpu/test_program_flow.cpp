// Jumps, calls, returns, the two-word compare and decrement jumps, REPEAT,
// table reads and the carries of the arithmetic into register high bytes.
#include "CpuTestSupport.h"

namespace {

using namespace cputest;

class ProgramFlow : public CpuTest
{
};

// The two-word JEQ fills 0xFFFF and 0x10000, so its successor is 0x10001. The target 0x10005
// shares bit 16 with that successor and not with the jump's own address. Taking the top bit before
// both words are passed would land at 0x0005.
TEST_F(ProgramFlow, ConditionalJumpTargetsLieInTheSuccessorsHalf)
{
    ASSERT_TRUE(Load(".org 0xFFFF\n"
                     "    JEQ A,#0x00,there\n"
                     ".org 0x10005\n"
                     "there: JMP there\n"));
    Regs().SetPC(0xFFFF);
    SetReg(Reg::ACC, 0);
    Step();
    EXPECT_EQ(PC(), 0x10005);
    EXPECT_EQ(cpu->GetCycleCount(), 2);
}

// The rows sit on the edges of each condition. Equality takes both JGE and JLE, and the bytes
// compare as unsigned: 0xFF against 0x80 takes JGE, while 0x7F does not. 0x90 differs from 0x10 in
// bit 7 alone, which shows that JEQ looks at the whole byte.
TEST_F(ProgramFlow, ComparesAndBitTestsTakeOrFallThrough)
{
    struct
    {
        const char* jump;
        // r goes into register 0x40 in every row, though the immediate compares do not read it;
        // the bit tests in turn ignore acc.
        int acc, r;
        bool taken;
    } const cases[] = {
        {"JGE A,#0x10,yes", 0x10, 0, true},   {"JGE A,#0x10,yes", 0x0F, 0, false},
        {"JLE A,#0x10,yes", 0x10, 0, true},   {"JLE A,#0x10,yes", 0x11, 0, false},
        {"JEQ A,#0x10,yes", 0x10, 0, true},   {"JEQ A,#0x10,yes", 0x90, 0, false},
        {"JGE A,0x40,yes", 0xFF, 0x80, true}, {"JGE A,0x40,yes", 0x7F, 0x80, false},
        {"JLE A,0x40,yes", 0x00, 0x80, true}, {"JLE A,0x40,yes", 0x81, 0x80, false},
        {"JEQ A,0x40,yes", 0x80, 0x80, true}, {"JEQ A,0x40,yes", 0x00, 0x80, false},
        {"JBC 0x40,3,yes", 0, 0xF7, true},    {"JBC 0x40,3,yes", 0, 0x08, false},
        {"JBS 0x40,7,yes", 0, 0x80, true},    {"JBS 0x40,7,yes", 0, 0x7F, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jump << " ACC " << c.acc << " r " << c.r);
        // Each row starts again from the fixture's initial state, so no register or program of the
        // row before can decide its result.
        SetUp();
        // "no" labels the word right after the jump, so falling through is recognised by address
        // alone. Both labels loop on themselves.
        const std::string program = std::string(c.jump) + "\nno: JMP no\nyes: JMP yes\n";
        ASSERT_TRUE(Load(program.c_str()));
        SetReg(Reg::ACC, c.acc);
        cpu->SetRegister(0x40, c.r);
        // Taken before the step, because these jumps decide without leaving flags behind,
        // whichever way they go.
        const int status = Status();
        Step();
        EXPECT_EQ(PC(), Label(c.taken ? "yes" : "no"));
        EXPECT_EQ(Status(), status);
        EXPECT_EQ(cpu->GetCycleCount(), 2);
    }
}

// Both instructions stand in the last word before a multiple of 0x2000, so their successors
// already lie in the next page. The targets must still come from the page of the instruction
// itself, unlike the conditional jumps, which follow their successor.
TEST_F(ProgramFlow, PagedJumpsStayInTheirPage)
{
    ASSERT_TRUE(Load(".org 0x1FFF\n"
                     "    JMP 0x1000\n"
                     ".org 0x3FFF\n"
                     "    CALL 0x2010\n"));
    Regs().SetPC(0x1FFF);
    Step();
    EXPECT_EQ(PC(), 0x1000);

    Regs().SetPC(0x3FFF);
    Step();
    EXPECT_EQ(PC(), 0x2010);
    // The return address is the plain successor, 0x3FFF + 1, and may lie in another page than the
    // target.
    EXPECT_EQ(cpu->Pop(), 0x4000);
}

// The pushed address depends on the length of the call: LCALL takes two words, so 0x0100 returns
// to 0x0102, while CALL and TCALL take one and return to 0x2000 and 0x0201. Each Pop checks the
// address and also empties the stack for the next call.
TEST_F(ProgramFlow, CallsPushTheirSuccessor)
{
    ASSERT_TRUE(Load(".org 0x0100\n"
                     "    LCALL 0x12345\n"
                     ".org 0x1FFF\n"
                     "    CALL 0x0123\n"
                     ".org 0x0200\n"
                     "    TCALL 0x0FFF\n"));
    Regs().SetPC(0x0100);
    Step();
    EXPECT_EQ(PC(), 0x12345);
    EXPECT_EQ(cpu->GetCycleCount(), 2);
    // The stack grows downwards and its pointer wraps: from 0, two pushed bytes lead to 0xFE, with
    // the data in cells 255 and 254.
    EXPECT_EQ(Reg(Reg::STKPTR), 0xFE);
    EXPECT_EQ(cpu->GetStackCell(255), 0x02); // low byte above
    EXPECT_EQ(cpu->GetStackCell(254), 0x01); // high part below
    EXPECT_EQ(cpu->Pop(), 0x0102);

    Regs().SetPC(0x1FFF);
    Step();
    EXPECT_EQ(PC(), 0x0123);
    EXPECT_EQ(cpu->Pop(), 0x2000);

    Regs().SetPC(0x0200);
    Step();
    EXPECT_EQ(PC(), 0x0FFF);
    EXPECT_EQ(cpu->Pop(), 0x0201);
}

TEST_F(ProgramFlow, ReturnsRestoreTheAddressAndRetiReopensInterrupts)
{
    // LJMP fills words 0 and 1, which leaves word 2 free for the interrupt vector; the program
    // starts by jumping over the handler.
    ASSERT_TRUE(Load("    LJMP main\n"
                     ".org 2\n"
                     "    CLR PAXIE\n" // the line stays low: stop it asking again
                     "    RETI\n"
                     ".org 0x20\n"
                     "main: NOP\n"
                     "back: NOP\n"
                     "    CALL sub\n"
                     "after: JMP after\n"
                     "sub: RET\n"));
    RunTo("main");
    // A low port-A line with its interrupt enabled enters vector 2.
    SetReg(Reg::KEYCON, 0x80);
    SetReg(Reg::PAXIE, 0x01);
    Regs().SetGLINTD(1);
    Step(); // the check enters, and CLR PAXIE runs in the same step
    EXPECT_EQ(PC(), 3);
    // Entering the handler clears GLINTD, so a handler is not interrupted in turn until RETI sets
    // it again.
    EXPECT_EQ(Regs().GetGLINTD(), 0);
    Step(); // RETI
    // The interrupt was taken before the NOP at main ran, so RETI comes back to main itself and
    // not to the word after it.
    EXPECT_EQ(PC(), Label("main"));
    EXPECT_EQ(Regs().GetGLINTD(), 1);
    EXPECT_EQ(Reg(Reg::STKPTR), 0);

    // Cleared first so that a RET which wrongly set the bit, as RETI does, would show.
    Regs().SetGLINTD(0);
    RunTo("sub");
    Step(); // RET
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(Regs().GetGLINTD(), 0);
}

// With 3 in the register, REPEAT leaves 2 repetitions pending and notes address 1 as the one to go
// back to. The first two INCs each use one up and return to 1; the third finds none left and goes
// on to "after". The target then reads 0.
TEST_F(ProgramFlow, RepeatRunsTheNextInstructionNTimes)
{
    ASSERT_TRUE(Load("    REPEAT 0x41\n"
                     "    INC 0x40\n"
                     "after: JMP after\n"));
    cpu->SetRegister(0x41, 3);
    Step(); // REPEAT
    EXPECT_EQ(cpu->GetRepeatCount(), 2);
    EXPECT_EQ(cpu->GetRepeatTarget(), 1);
    Run(2);
    EXPECT_EQ(PC(), 1);
    Step();
    EXPECT_EQ(Common(0), 3);
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(cpu->GetRepeatTarget(), 0);
}

TEST_F(ProgramFlow, RepeatOfZeroRuns256Times)
{
    ASSERT_TRUE(Load("    REPEAT 0x41\n"
                     "    INC 0x40\n"
                     "after: JMP after\n"));
    cpu->SetRegister(0x41, 0);
    cpu->SetRegister(0x40, 0);
    Step();
    int steps = 0;
    // The limit of 1000 ends the loop even if the repetition never finishes, so the test fails on
    // the step count instead of hanging.
    while (PC() != Label("after") && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 256);
    EXPECT_EQ(Common(0), 0); // 256 increments wrap
    // The last of the 256 increments takes 0xFF to 0x00, and its carry is the one still in STATUS.
    EXPECT_EQ(Flag(StatusBit::C), 1);
}

// A repeated jump transfers control without using up a repetition; the next
// instruction that advances normally goes back to the repeated one.
TEST_F(ProgramFlow, RepeatIsConsumedOnlyByInstructionsThatAdvance)
{
    ASSERT_TRUE(Load("    REPEAT 0x41\n"
                     "jump: JMP skip\n"
                     "    NOP\n"
                     "skip: INC 0x40\n"
                     "after: JMP after\n"));
    cpu->SetRegister(0x41, 2);
    Step();
    Step(); // JMP skip: repetition stays pending
    EXPECT_EQ(PC(), Label("skip"));
    EXPECT_EQ(cpu->GetRepeatCount(), 1);
    Step(); // INC consumes it and goes back to the JMP
    EXPECT_EQ(PC(), Label("jump"));
    // The second round: JMP leaves the count alone again, and INC, with no repetition left,
    // advances to "after". That makes two increments in all for a count of 2.
    Run(2);
    EXPECT_EQ(PC(), Label("after"));
    EXPECT_EQ(Common(0), 2);
}

// The decremented value goes to ACC while register 0x40 keeps r. Only a result of 0 falls through:
// 1 gives 0 and goes to "no", 2 gives 1 and jumps, and 0 wraps to 0xFF and jumps.
TEST_F(ProgramFlow, DecrementAndJump)
{
    for (int r : {1, 0, 2}) {
        SetUp();
        ASSERT_TRUE(Load("    DJNZ A,0x40,yes\n"
                         "no: JMP no\n"
                         "yes: JMP yes\n"));
        cpu->SetRegister(0x40, r);
        const int status = Status();
        Step();
        EXPECT_EQ(Acc(), (r - 1) & 0xFF);
        EXPECT_EQ(Common(0), r);
        EXPECT_EQ(PC(), Label(r == 1 ? "no" : "yes"));
        EXPECT_EQ(Status(), status);
    }
}

// TABPTRL and TABPTRM count down as one 16-bit value, 0x0500 to 0x04FF, with TABPTRH left alone.
TEST_F(ProgramFlow, DecrementRegisterAndJumpBorrowsFromTheHighByte)
{
    const char* program = "    DJNZ TABPTRL,yes\n"
                          "no: JMP no\n"
                          "yes: JMP yes\n";
    ASSERT_TRUE(Load(program));
    SetReg(Reg::TABPTRL, 0x00);
    SetReg(Reg::TABPTRM, 0x05);
    SetReg(Reg::TABPTRH, 0x07);
    const int status = Status();
    Step();
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0x04);
    EXPECT_EQ(Reg(Reg::TABPTRH), 0x07);
    EXPECT_EQ(PC(), Label("yes"));
    EXPECT_EQ(Status(), status);

    SetUp();
    ASSERT_TRUE(Load(program));
    SetReg(Reg::TABPTRL, 0x01);
    SetReg(Reg::TABPTRM, 0x05);
    Step();
    EXPECT_EQ(Reg(Reg::TABPTRL), 0x00);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0x05);
    // The jump looks at the low byte only: 0x0501 becomes 0x0500, and the zero in TABPTRL falls
    // through although TABPTRM still holds 5.
    EXPECT_EQ(PC(), Label("no"));
}

// Carries and borrows move the high byte; STATUS keeps the flags of the
// instruction's own operation.
TEST_F(ProgramFlow, CarriesIntoHighBytes)
{
    // For the FSR rows, take INC FSR1 with 0xFF in bank 2: 2 x 128 + 127 = 383 becomes 384, which
    // is bank 3, offset 0. Bit 7 of the pointer register stays set, so it reads 0x80.
    struct
    {
        const char* source;
        int reg, value, highReg, high, acc;
        int wantValue, wantHigh;
        // Tokens parted by single spaces, each a flag name ending in its wanted digit. A flag that
        // is not listed is not checked.
        const char* flags;
    } const cases[] = {
        {"INC TABPTRL", Reg::TABPTRL, 0xFF, Reg::TABPTRM, 0x7F, 0, 0x00, 0x80, "C1 Z1 OV0"},
        {"INC TABPTRL", Reg::TABPTRL, 0xFE, Reg::TABPTRM, 0x7F, 0, 0xFF, 0x7F, "C0 Z0 OV0"},
        {"ADD TABPTRL,A", Reg::TABPTRL, 0xF0, Reg::TABPTRM, 0xFF, 0x20, 0x10, 0x00, "C1 Z0"},
        {"ADDC TABPTRL,A", Reg::TABPTRL, 0xFF, Reg::TABPTRM, 0x01, 0x00, 0x00, 0x02, "C1 Z1"},
        {"SUB TABPTRL,A", Reg::TABPTRL, 0x00, Reg::TABPTRM, 0x00, 0x01, 0xFF, 0xFF, "C0 Z0"},
        {"DEC TABPTRL", Reg::TABPTRL, 0x00, Reg::TABPTRM, 0x10, 0, 0xFF, 0x0F, "C0 Z0 OV0"},
        {"SUBB TABPTRL,A", Reg::TABPTRL, 0x05, Reg::TABPTRM, 0x10, 0x06, 0xFF, 0x0F, "C0"},
        // FSR1/BSR1 and FSR2/BSR2 as one linear pointer: bank x 128 + low 7 bits
        {"INC FSR1", Reg::FSR1, 0xFF, Reg::BSR1, 2, 0, 0x80, 3, "C0 OV1"},
        {"DEC FSR1", Reg::FSR1, 0x80, Reg::BSR1, 3, 0, 0xFF, 2, "C1"},
        {"ADD FSR1,A", Reg::FSR1, 0xFF, Reg::BSR1, 3, 0x01, 0x80, 4, "C1 Z1"},
        {"INC FSR2", Reg::FSR2, 0xFF, Reg::BSR2, 5, 0, 0x80, 6, "C1 Z1"},
        {"SUB FSR2,A", Reg::FSR2, 0x80, Reg::BSR2, 4, 0x01, 0xFF, 3, "C0"},
        {"DEC FSR2", Reg::FSR2, 0x85, Reg::BSR2, 9, 0, 0x84, 9, "C1"},
        // Other registers carry nowhere.
        {"INC FSR0", Reg::FSR0, 0xFF, Reg::BSR0, 3, 0, 0x00, 3, "C1 Z1"},
        {"INC TABPTRM", Reg::TABPTRM, 0xFF, Reg::TABPTRH, 3, 0, 0x00, 3, "C1 Z1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " on " << c.value << "/" << c.high);
        SetUp();
        const std::string program = std::string(c.source) + "\nhalt: JMP halt\n";
        ASSERT_TRUE(Load(program.c_str()));
        SetReg(c.reg, c.value);
        SetReg(c.highReg, c.high);
        SetReg(Reg::ACC, c.acc);
        SetReg(Reg::STATUS, 0xC1); // C set: ADDC/SUBB see carry 1 / borrow 0
        Step();
        EXPECT_EQ(Reg(c.reg), c.wantValue);
        EXPECT_EQ(Reg(c.highReg), c.wantHigh);
        // The carry stops after one byte. In the ADD row 0xF0 + 0x20 = 0x110 takes TABPTRM from
        // 0xFF to 0x00, and TABPTRH must still be 0.
        if (c.reg == Reg::TABPTRL) {
            EXPECT_EQ(Reg(Reg::TABPTRH), 0);
        }
        for (const char* f = c.flags; *f;) {
            const char* end = f;
            while (*end && *end != ' ')
                ++end;
            const std::string token(f, end);
            // The first letter is enough to tell the three names apart, so a token for another
            // flag would need a new branch here; as it stands it would be read as OV.
            const int bit = token[0] == 'C'   ? StatusBit::C
                            : token[0] == 'Z' ? StatusBit::Z
                                              : StatusBit::OV;
            EXPECT_EQ(Flag(bit), token.back() - '0') << token;
            // Steps over the space, but stays on the terminator after the last token, so the loop
            // ends inside the string.
            f = *end ? end + 1 : end;
        }
    }
}

// The program counter read by an instruction is already advanced, and a
// carry out of PCL moves PCM.
TEST_F(ProgramFlow, ArithmeticOnPclCarriesIntoPcm)
{
    ASSERT_TRUE(Load(".org 0x01F0\n"
                     "    ADD PCL,A\n"
                     ".org 0x0211\n"
                     "up: JMP up\n"
                     ".org 0x0300\n"
                     "    SUB PCL,A\n"
                     ".org 0x02F1\n"
                     "down: JMP down\n"));
    // In bytes, 0xF1 + 0x20 = 0x111 leaves 0x11 in PCL and lifts PCM from 1 to 2. In the second
    // case 0x01 - 0x10 leaves 0xF1 and borrows, taking PCM from 3 to 2.
    Regs().SetPC(0x01F0);
    SetReg(Reg::ACC, 0x20);
    Step();
    EXPECT_EQ(PC(), 0x0211); // 0x1F1 + 0x20
    Regs().SetPC(0x0300);
    SetReg(Reg::ACC, 0x10);
    Step();
    EXPECT_EQ(PC(), 0x02F1); // 0x301 - 0x10
}

// Writing the program counter's registers is a jump: to PCL within the
// 256-word block, to PCM and PCH anywhere.
TEST_F(ProgramFlow, WritingTheProgramCounterRegistersJumps)
{
    ASSERT_TRUE(Load(".org 0x0100\n"
                     "    MOV A,#0x40\n"
                     "    MOV PCL,A\n"
                     ".org 0x0140\n"
                     "    MOV A,#0x23\n"
                     "    MOV PCM,A\n"
                     ".org 0x2342\n"
                     "    BSET PCH,0\n"
                     ".org 0x12343\n"
                     "there: JMP there\n"));
    Regs().SetPC(0x0100);
    Run(2);
    EXPECT_EQ(PC(), 0x0140);
    Run(2);
    // The registers not written keep the advanced counter: MOV PCM,A at 0x0141 has already moved
    // PCL to 0x42, so writing 0x23 gives 0x2342. BSET at 0x2342 likewise ends at 0x12343.
    EXPECT_EQ(PC(), 0x2342);
    Step();
    EXPECT_EQ(PC(), 0x12343);
    EXPECT_EQ(Reg(Reg::PCH), 0x01);
    // Writes made from outside an instruction move the counter too, with no advance added:
    // clearing bit 16 leaves 0x02343, and setting bit 7 of PCL turns 0x43 into 0xC3.
    Regs().SetRawBit(Reg::PCH, 0, 0);
    EXPECT_EQ(PC(), 0x02343);
    Regs().SetRegisterBit(Reg::PCL, 7, 1);
    EXPECT_EQ(PC(), 0x023C3);
}

// The pointer counts bytes: half of it is the word address, and an odd pointer selects the high
// byte. The + and - forms move it after the read, with the carry running through TABPTRM.
TEST_F(ProgramFlow, TableReadsWalkA24BitBytePointer)
{
    ASSERT_TRUE(Load("    TBLRD 0x40,+\n"
                     "    TBLRD 0x41,-\n"
                     "    TBLRD 0x42\n"
                     "    TBLRDA 0x43\n"
                     "halt: JMP halt\n"
                     ".org 0x7F\n"
                     "    .dw 0xBEEF\n"
                     ".org 0x100\n"
                     "    .dw 0x1234, 0xCAFE\n"));
    SetReg(Reg::TABPTRL, 0xFF); // byte 0xFF: high byte of word 0x7F
    Step();
    EXPECT_EQ(Common(0), 0xBE);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0x00);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0x01);
    EXPECT_EQ(Reg(Reg::TABPTRH), 0x00);
    EXPECT_EQ(cpu->GetCycleCount(), 2);
    Step(); // byte 0x100: low byte of word 0x80 (0), then back to 0xFF
    EXPECT_EQ(Common(1), 0x00);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0x00);
    Step(); // unchanged pointer
    EXPECT_EQ(Common(2), 0xBE);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFF);

    SetReg(Reg::TABPTRL, 0xFF);
    SetReg(Reg::TABPTRM, 0x01);
    SetReg(Reg::ACC, 0x02); // byte 0x1FF + 2 = 0x201: high byte of word 0x100
    Step();
    EXPECT_EQ(Common(3), 0x12);
    // TBLRDA adds ACC for the read alone; the pointer itself stays at 0x1FF.
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0x01);
}

TEST_F(ProgramFlow, TablePointerWrapsIn24Bits)
{
    ASSERT_TRUE(Load("    TBLRD 0x40,-\n"
                     "    TBLRD 0x41,+\n"
                     "    TBLRDA 0x42\n"
                     "halt: JMP halt\n"));
    // The two bytes differ, so reading the wrong half of the word would show.
    const uint16_t last = 0xA55A;
    cpu->LoadProgram(&last, 0x3FFFF, 1); // byte 0x7FFFF, 0xFFFFFF, ...
    Step();                              // at 0: reads word 0's low byte, pointer -> 0xFFFFFF
    // The expected value is read back from program memory, so the test does not depend on how the
    // first TBLRD is encoded.
    EXPECT_EQ(Common(0), cpu->ReadProgramWord(0) & 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRH), 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0xFF);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFF);
    Step(); // byte 0xFFFFFF: word 0x7FFFFF & 0x3FFFF, high byte; pointer -> 0
    EXPECT_EQ(Common(1), 0xA5);
    EXPECT_EQ(Reg(Reg::TABPTRH), 0);
    EXPECT_EQ(Reg(Reg::TABPTRM), 0);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0);
    SetReg(Reg::TABPTRH, 0xFF);
    SetReg(Reg::TABPTRM, 0xFF);
    SetReg(Reg::TABPTRL, 0xFE);
    SetReg(Reg::ACC, 0x03); // 0xFFFFFE + 3 wraps to byte 1: high byte of word 0
    Step();
    EXPECT_EQ(Common(2), cpu->ReadProgramWord(0) >> 8);
    EXPECT_EQ(Reg(Reg::TABPTRL), 0xFE);
}

TEST_F(ProgramFlow, SpecialWords)
{
    ASSERT_TRUE(Load("    NOP\n"
                     "    WDTRST\n"
                     "halt: JMP halt\n"));
    SetReg(Reg::STATUS, 0x01);
    Step();
    EXPECT_EQ(PC(), 1);
    EXPECT_EQ(Status(), 0x01);
    Step();
    // WDTRST sets bits 7 and 6 of STATUS and keeps the rest: 0x01 becomes 0xC1. The NOP before it
    // changed nothing but the program counter.
    EXPECT_EQ(Status(), 0xC1);
    EXPECT_EQ(PC(), 2);
}

} // namespace
