// The decode order of the chip, checked word class by word class.
#include "Krt2480Isa.h"

#include <gtest/gtest.h>

using krt2480::Classify;
using krt2480::Info;
using krt2480::Op;

TEST(Isa, ClassifiesTheWordClassesInDecodeOrder)
{
    struct Case
    {
        uint16_t word;
        Op op;
    };
    const Case cases[] = {
        {0x0000, Op::NOP},       {0x0001, Op::WDTRST},    {0x0002, Op::SLEEP},
        {0x0003, Op::Unknown},   {0x001F, Op::Unknown},   {0x0020, Op::LJMP},
        {0x002F, Op::LJMP},      {0x0030, Op::LCALL},     {0x003F, Op::LCALL},
        {0x0040, Op::Unknown},   {0x00FF, Op::Unknown},   {0x0100, Op::RRD},
        {0x2A55, Op::MOVHN_A_R}, {0x2B00, Op::Unknown},   {0x2BFD, Op::Unknown},
        {0x2BFE, Op::RET},       {0x2BFF, Op::RETI},      {0x2C10, Op::TBLRD},
        {0x2D10, Op::TBLRD_INC}, {0x2E10, Op::TBLRD_DEC}, {0x2F10, Op::TBLRDA},
        {0x3000, Op::TCALL},     {0x3FFF, Op::TCALL},     {0x4000, Op::MOV_TABPTRL_K},
        {0x57FF, Op::JEQ_A_R},   {0x5800, Op::JBC},       {0x5F00, Op::JBC},
        {0x6000, Op::JBS},       {0x6800, Op::BCLR},      {0x7000, Op::BSET},
        {0x7FFF, Op::BTGL},      {0x8000, Op::MOV_T_R},   {0x9FFF, Op::MOV_T_R},
        {0xA000, Op::MOV_R_T},   {0xBFFF, Op::MOV_R_T},   {0xC000, Op::JMP},
        {0xDFFF, Op::JMP},       {0xE000, Op::CALL},      {0xFFFF, Op::CALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Classify(c.word), c.op) << std::hex << c.word;
}

// Where the high byte decides, every word of it decodes as its first: the
// CPU's decoder classifies those high bytes once.
TEST(Isa, TheHighByteDecidesAllButTheExactWordGroups)
{
    int decided = 0;
    for (int high = 0; high < 0x100; ++high) {
        if (!krt2480::HighByteDecides(high))
            continue;
        ++decided;
        const krt2480::Op first = krt2480::Classify(uint16_t(high << 8));
        for (int low = 1; low < 0x100; ++low)
            ASSERT_EQ(krt2480::Classify(uint16_t(high << 8 | low)), first) << high << " " << low;
    }
    EXPECT_EQ(decided, 254);
    // Within 0x00 and 0x2B the words differ.
    EXPECT_NE(krt2480::Classify(0x0000), krt2480::Classify(0x0002));
    EXPECT_NE(krt2480::Classify(0x2BFE), krt2480::Classify(0x2BFF));
}

TEST(Isa, EveryKnownWordMatchesItsRowEncoding)
{
    int unknown = 0;
    for (int w = 0; w < 0x10000; ++w) {
        const Op op = Classify(uint16_t(w));
        if (op == Op::Unknown) {
            ++unknown;
            continue;
        }
        const auto& row = Info(op);
        EXPECT_EQ(w & row.mask, row.base) << std::hex << w;
    }
    // 0x0003..0x001F, 0x0040..0x00FF and 0x2B00..0x2BFD.
    EXPECT_EQ(unknown, 29 + 192 + 254);
}

// Every row of the instruction list is reached by the decoder: its base word
// (and the base with every operand field set) classifies as the row itself.
TEST(Isa, EveryRowOfTheListIsDecodedFromItsOwnWords)
{
    for (int i = 1; i < int(Op::Count); ++i) {
        const auto& row = Info(Op(i));
        EXPECT_EQ(int(row.op), i);
        EXPECT_EQ(row.base & ~row.mask, 0) << row.mnemonic << " " << row.operands;
        EXPECT_EQ(Classify(row.base), row.op) << row.mnemonic << " " << row.operands;
        EXPECT_EQ(Classify(uint16_t(row.base | ~row.mask)), row.op)
            << row.mnemonic << " " << row.operands;
        EXPECT_TRUE(row.words == 1 || row.words == 2) << row.mnemonic;
        EXPECT_TRUE(row.cycles == 1 || row.cycles == 2) << row.mnemonic;
    }
}

TEST(Isa, JumpTargetsFollowTheProgramCounterRules)
{
    // The successor of 0xFFFF lies at 0x10001, in the upper half.
    EXPECT_EQ(krt2480::ConditionalTarget(0xFFFF, 0x1234), 0x11234u);
    EXPECT_EQ(krt2480::ConditionalTarget(0x1FFFF, 0x1234), 0x01234u);
    EXPECT_EQ(krt2480::PageTarget(0x1FFF, 0xC000 | 0x0005), 0x0005u);
    EXPECT_EQ(krt2480::PageTarget(0x12345, 0xC000 | 0x1FFF), 0x13FFFu);
}
