// The data instructions one at a time: each row runs one instruction on the
// operand in common RAM (data address 0x40) with a given ACC and carry, and
// checks ACC, the operand and the flags worked out by hand. Flags a row does
// not name must keep their value, which is checked with the other flags
// all 0 and all 1.
#include "CpuTestSupport.h"

#include <sstream>

namespace {

using namespace cputest;

struct Case
{
    const char* source; // one instruction; the operand r is 0x40
    int acc, r, carry;
    int wantAcc, wantR;
    const char* flags; // "C1 DC0 Z1 ..." : the flags the instruction sets
};

// clang-format off
const Case kCases[] = {
    // Binary addition
    {"ADD A,0x40",    0x7F, 0x01, 0, 0x80, 0x01, "C0 DC1 Z0 OV1 SLE0 SGE1"},
    {"ADD A,0x40",    0xFF, 0x01, 1, 0x00, 0x01, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"ADD 0x40,A",    0x80, 0x80, 0, 0x80, 0x00, "C1 DC0 Z1 OV1 SLE1 SGE0"},
    {"ADDC A,0x40",   0x10, 0x20, 1, 0x31, 0x20, "C0 DC0 Z0 OV0 SLE0 SGE1"},
    {"ADDC 0x40,A",   0x00, 0xFF, 1, 0x00, 0x00, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"ADD A,#0x08",   0x08, 0x00, 1, 0x10, 0x00, "C0 DC1 Z0 OV0 SLE0 SGE1"},
    {"ADDC A,#0x00",  0x7F, 0x00, 1, 0x80, 0x00, "C0 DC1 Z0 OV1 SLE0 SGE1"},
    // Binary subtraction: SUB A,r is r - ACC; C = 1 means no borrow
    {"SUB A,0x40",    0x05, 0x05, 0, 0x00, 0x05, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"SUB A,0x40",    0x01, 0x10, 0, 0x0F, 0x10, "C1 DC0 Z0 OV0 SLE0 SGE1"},
    {"SUB 0x40,A",    0x01, 0x80, 0, 0x01, 0x7F, "C1 DC0 Z0 OV1 SLE1 SGE0"},
    {"SUBB A,0x40",   0x05, 0x05, 0, 0xFF, 0x05, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUBB A,0x40",   0x05, 0x05, 1, 0x00, 0x05, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"SUBB 0x40,A",   0x00, 0x00, 0, 0x00, 0xFF, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUBB A,#0x00",  0xFF, 0x00, 0, 0x00, 0x00, "C0 DC0 Z1 OV0 SLE1 SGE1"},
    {"SUB A,#0x03",   0x05, 0x00, 1, 0xFE, 0x00, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUB A,#0x80",   0x01, 0x00, 0, 0x7F, 0x00, "C1 DC0 Z0 OV1 SLE1 SGE0"},
    // Decimal
    {"DADDC A,0x40",  0x99, 0x01, 0, 0x00, 0x01, "C1 DC1 Z1"},
    {"DADDC 0x40,A",  0x38, 0x45, 1, 0x38, 0x84, "C0 DC1 Z0"},
    {"DSUBB A,0x40",  0x01, 0x10, 1, 0x09, 0x10, "C1 DC0 Z0"},
    {"DSUBB A,0x40",  0x00, 0x00, 1, 0x00, 0x00, "C1 DC1 Z1"},
    {"DSUBB 0x40,A",  0x01, 0x00, 1, 0x01, 0x99, "C0 DC0 Z0"},
    {"DSUBB 0x40,A",  0x00, 0x00, 0, 0x00, 0x99, "C0 DC0 Z0"},
    // Increment and decrement (C, Z, OV only)
    {"INC A,0x40",    0x00, 0x7F, 0, 0x80, 0x7F, "C0 Z0 OV1"},
    {"INC 0x40",      0x00, 0xFF, 0, 0x00, 0x00, "C1 Z1 OV0"},
    {"DEC A,0x40",    0x00, 0x80, 0, 0x7F, 0x80, "C1 Z0 OV1"},
    {"DEC 0x40",      0x00, 0x00, 1, 0x00, 0xFF, "C0 Z0 OV0"},
    {"DEC 0x40",      0x00, 0x01, 0, 0x00, 0x00, "C1 Z1 OV0"},
    // Logic (Z only)
    {"OR A,0x40",     0x0F, 0xF0, 0, 0xFF, 0xF0, "Z0"},
    {"OR 0x40,A",     0x00, 0x00, 0, 0x00, 0x00, "Z1"},
    {"AND A,0x40",    0x0F, 0xF0, 0, 0x00, 0xF0, "Z1"},
    {"AND 0x40,A",    0x0F, 0x3C, 0, 0x0F, 0x0C, "Z0"},
    {"XOR A,0x40",    0xAA, 0xAA, 0, 0x00, 0xAA, "Z1"},
    {"XOR 0x40,A",    0x0F, 0xFF, 0, 0x0F, 0xF0, "Z0"},
    {"CPL A,0x40",    0x12, 0xFF, 0, 0x00, 0xFF, "Z1"},
    {"CPL 0x40",      0x12, 0x0F, 0, 0x12, 0xF0, "Z0"},
    {"OR A,#0x80",    0x01, 0x00, 0, 0x81, 0x00, "Z0"},
    {"AND A,#0x0F",   0xF0, 0x00, 0, 0x00, 0x00, "Z1"},
    {"XOR A,#0xFF",   0x0F, 0x00, 0, 0xF0, 0x00, "Z0"},
    // Rotates through C, shifts that only read C
    {"RRC A,0x40",    0x00, 0x01, 0, 0x00, 0x01, "C1"},
    {"RRC 0x40",      0x00, 0x02, 1, 0x00, 0x81, "C0"},
    {"RLC A,0x40",    0x00, 0x80, 0, 0x00, 0x80, "C1"},
    {"RLC 0x40",      0x00, 0x80, 1, 0x00, 0x01, "C1"},
    {"SHRC A,0x40",   0x00, 0x03, 1, 0x81, 0x03, ""},
    {"SHLC A,0x40",   0x00, 0x81, 0, 0x02, 0x81, ""},
    {"SWAP A,0x40",   0x00, 0x12, 0, 0x21, 0x12, ""},
    {"SWAP 0x40",     0x00, 0xAB, 0, 0x00, 0xBA, ""},
    // Moves
    {"MOV A,0x40",    0x55, 0x00, 0, 0x00, 0x00, "Z1"},
    {"MOV 0x40,A",    0x5A, 0x00, 0, 0x5A, 0x5A, ""},
    {"MOV A,#0x00",   0x55, 0x00, 0, 0x00, 0x00, ""},
    {"CLR 0x40",      0x00, 0x55, 0, 0x00, 0x00, "Z1"},
    {"TST 0x40",      0x33, 0x00, 0, 0x33, 0x00, "Z1"},
    {"TST 0x40",      0x00, 0x01, 0, 0x00, 0x01, "Z0"},
    // Nibbles and exchanges
    {"MOVLN 0x40,A",  0xCD, 0xAB, 0, 0xCD, 0xAD, ""},
    {"MOVHN 0x40,A",  0xCD, 0xAB, 0, 0xCD, 0xDB, ""},
    {"MOVLN A,0x40",  0xCD, 0xAB, 0, 0x0B, 0xAB, ""},
    {"MOVHN A,0x40",  0xCD, 0xAB, 0, 0x0A, 0xAB, ""},
    {"RRD 0x40",      0xCD, 0xAB, 0, 0xCB, 0xDA, ""},
    {"RLD 0x40",      0xCD, 0xAB, 0, 0xCA, 0xBD, ""},
    {"XCHL 0x40",     0xCD, 0xAB, 0, 0xCB, 0xAD, ""},
    {"XCHH 0x40",     0xCD, 0xAB, 0, 0xCA, 0xDB, ""},
    {"XCH 0x40",      0xCD, 0xAB, 0, 0xAB, 0xCD, ""},
    // Bits
    {"BCLR 0x40,3",   0x00, 0xFF, 0, 0x00, 0xF7, ""},
    {"BSET 0x40,7",   0x00, 0x00, 0, 0x00, 0x80, ""},
    {"BTGL 0x40,0",   0x00, 0x01, 0, 0x00, 0x00, ""},
};
// clang-format on

int FlagBit(const std::string& name)
{
    static const char* const kNames[] = {"C", "DC", "Z", "OV", "SLE", "SGE"};
    for (int i = 0; i < 6; ++i)
        if (name == kNames[i])
            return i;
    ADD_FAILURE() << "bad flag name " << name;
    return 0;
}

class DataInstruction : public CpuTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(DataInstruction, SetsResultAndFlags)
{
    const Case& c = GetParam();
    // The flags the instruction sets, as a mask and values.
    int mask = 0, values = 0;
    std::istringstream words(c.flags);
    for (std::string token; words >> token;) {
        const size_t split = token.find_first_of("01");
        const int bit = FlagBit(token.substr(0, split));
        mask |= 1 << bit;
        values |= (token[split] == '1') << bit;
    }
    const std::string program = std::string(c.source) + "\nhalt: JMP halt\n";

    for (int others : {0x00, 0xFE}) {
        SCOPED_TRACE(std::string(c.source) + (others ? " (other flags 1)" : " (other flags 0)"));
        SetUp();
        ASSERT_TRUE(Load(program.c_str()));
        SetReg(Reg::ACC, c.acc);
        cpu->SetRegister(0x40, c.r);
        const int before = 0xC0 | others | c.carry;
        SetReg(Reg::STATUS, before);

        ASSERT_EQ(Step(), CCpu::Completed);

        EXPECT_EQ(Acc(), c.wantAcc);
        EXPECT_EQ(Common(0), c.wantR);
        // Unnamed flags keep their value; a carry the row does not name stays.
        const int want = (before & ~mask) | values;
        EXPECT_EQ(Status(), want) << std::hex << "STATUS 0x" << Status() << " want 0x" << want;
        EXPECT_EQ(PC(), 1);
        EXPECT_EQ(cpu->GetCycleCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(OpcodeMap, DataInstruction, ::testing::ValuesIn(kCases));

} // namespace
