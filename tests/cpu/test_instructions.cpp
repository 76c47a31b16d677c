// The instructions one at a time: each row runs one instruction with a given
// ACC, carry and operand, and checks ACC, the operand, the flags and where
// the program counter went, all worked out by hand. Flags a row does not
// name must keep their value, which is checked with the other flags all 0
// and all 1.
//
// Every row runs on both of the CPU's paths: from reset, where the clock is
// still settling and the step goes the long way (the executor through the
// dispatch table), and on the steady path after the clock has settled, where
// the instruction's runner for its kind of operand executes it. A row whose
// instruction takes a data address r runs with the operand in common RAM, in
// banked RAM, behind each indirect register (with its pointer stepping) and
// in a plain register. Each case is named after its instruction text and
// where its operand lies: FromReset/ADD_r_A__banked.
#include "CpuTestSupport.h"

#include <Assembler.h>
#include <Krt2480Isa.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cputest;

enum Jump { kFallsThrough, kTaken };

struct Case
{
    // One instruction. `r` stands for the operand's data address; a jump's
    // target is `taken`.
    const char* text;
    int acc, r, carry;
    int wantAcc, wantR;
    const char* flags; // "C1 DC0 Z1 ..." : the flags the instruction sets
    Jump jump = kFallsThrough;
};

// TBLRD reads the bytes of this word at the table's byte address.
constexpr int kTableWord = 0x40;
constexpr int kTableBytes = 0xA55A; // high byte, low byte

// clang-format off
const Case kCases[] = {
    // Binary addition
    {"ADD A,r",       0x7F, 0x01, 0, 0x80, 0x01, "C0 DC1 Z0 OV1 SLE0 SGE1"},
    {"ADD A,r",       0xFF, 0x01, 1, 0x00, 0x01, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"ADD r,A",       0x80, 0x80, 0, 0x80, 0x00, "C1 DC0 Z1 OV1 SLE1 SGE0"},
    {"ADDC A,r",      0x10, 0x20, 1, 0x31, 0x20, "C0 DC0 Z0 OV0 SLE0 SGE1"},
    {"ADDC r,A",      0x00, 0xFF, 1, 0x00, 0x00, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"ADD A,#0x08",   0x08, 0x00, 1, 0x10, 0x00, "C0 DC1 Z0 OV0 SLE0 SGE1"},
    {"ADDC A,#0x00",  0x7F, 0x00, 1, 0x80, 0x00, "C0 DC1 Z0 OV1 SLE0 SGE1"},
    // Binary subtraction: SUB A,r is r - ACC; C = 1 means no borrow
    {"SUB A,r",       0x05, 0x05, 0, 0x00, 0x05, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"SUB A,r",       0x01, 0x10, 0, 0x0F, 0x10, "C1 DC0 Z0 OV0 SLE0 SGE1"},
    {"SUB r,A",       0x01, 0x80, 0, 0x01, 0x7F, "C1 DC0 Z0 OV1 SLE1 SGE0"},
    {"SUBB A,r",      0x05, 0x05, 0, 0xFF, 0x05, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUBB A,r",      0x05, 0x05, 1, 0x00, 0x05, "C1 DC1 Z1 OV0 SLE1 SGE1"},
    {"SUBB r,A",      0x00, 0x00, 0, 0x00, 0xFF, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUBB A,#0x00",  0xFF, 0x00, 0, 0x00, 0x00, "C0 DC0 Z1 OV0 SLE1 SGE1"},
    {"SUB A,#0x03",   0x05, 0x00, 1, 0xFE, 0x00, "C0 DC0 Z0 OV0 SLE1 SGE0"},
    {"SUB A,#0x80",   0x01, 0x00, 0, 0x7F, 0x00, "C1 DC0 Z0 OV1 SLE1 SGE0"},
    // Decimal
    {"DADDC A,r",     0x99, 0x01, 0, 0x00, 0x01, "C1 DC1 Z1"},
    {"DADDC r,A",     0x38, 0x45, 1, 0x38, 0x84, "C0 DC1 Z0"},
    {"DSUBB A,r",     0x01, 0x10, 1, 0x09, 0x10, "C1 DC0 Z0"},
    {"DSUBB A,r",     0x00, 0x00, 1, 0x00, 0x00, "C1 DC1 Z1"},
    {"DSUBB r,A",     0x01, 0x00, 1, 0x01, 0x99, "C0 DC0 Z0"},
    {"DSUBB r,A",     0x00, 0x00, 0, 0x00, 0x99, "C0 DC0 Z0"},
    // Increment and decrement (C, Z, OV only)
    {"INC A,r",       0x00, 0x7F, 0, 0x80, 0x7F, "C0 Z0 OV1"},
    {"INC r",         0x00, 0xFF, 0, 0x00, 0x00, "C1 Z1 OV0"},
    {"DEC A,r",       0x00, 0x80, 0, 0x7F, 0x80, "C1 Z0 OV1"},
    {"DEC r",         0x00, 0x00, 1, 0x00, 0xFF, "C0 Z0 OV0"},
    {"DEC r",         0x00, 0x01, 0, 0x00, 0x00, "C1 Z1 OV0"},
    // Logic (Z only)
    {"OR A,r",        0x0F, 0xF0, 0, 0xFF, 0xF0, "Z0"},
    {"OR r,A",        0x00, 0x00, 0, 0x00, 0x00, "Z1"},
    {"AND A,r",       0x0F, 0xF0, 0, 0x00, 0xF0, "Z1"},
    {"AND r,A",       0x0F, 0x3C, 0, 0x0F, 0x0C, "Z0"},
    {"XOR A,r",       0xAA, 0xAA, 0, 0x00, 0xAA, "Z1"},
    {"XOR r,A",       0x0F, 0xFF, 0, 0x0F, 0xF0, "Z0"},
    {"CPL A,r",       0x12, 0xFF, 0, 0x00, 0xFF, "Z1"},
    {"CPL r",         0x12, 0x0F, 0, 0x12, 0xF0, "Z0"},
    {"OR A,#0x80",    0x01, 0x00, 0, 0x81, 0x00, "Z0"},
    {"AND A,#0x0F",   0xF0, 0x00, 0, 0x00, 0x00, "Z1"},
    {"XOR A,#0xFF",   0x0F, 0x00, 0, 0xF0, 0x00, "Z0"},
    // Rotates through C, shifts that only read C
    {"RRC A,r",       0x00, 0x01, 0, 0x00, 0x01, "C1"},
    {"RRC r",         0x00, 0x02, 1, 0x00, 0x81, "C0"},
    {"RLC A,r",       0x00, 0x80, 0, 0x00, 0x80, "C1"},
    {"RLC r",         0x00, 0x80, 1, 0x00, 0x01, "C1"},
    {"SHRC A,r",      0x00, 0x03, 1, 0x81, 0x03, ""},
    {"SHLC A,r",      0x00, 0x81, 0, 0x02, 0x81, ""},
    {"SWAP A,r",      0x00, 0x12, 0, 0x21, 0x12, ""},
    {"SWAP r",        0x00, 0xAB, 0, 0x00, 0xBA, ""},
    // Moves
    {"MOV A,r",       0x55, 0x00, 0, 0x00, 0x00, "Z1"},
    {"MOV r,A",       0x5A, 0x00, 0, 0x5A, 0x5A, ""},
    {"MOV A,#0x00",   0x55, 0x00, 0, 0x00, 0x00, ""},
    {"CLR r",         0x00, 0x55, 0, 0x00, 0x00, "Z1"},
    {"TST r",         0x33, 0x00, 0, 0x33, 0x00, "Z1"},
    {"TST r",         0x00, 0x01, 0, 0x00, 0x01, "Z0"},
    {"MOV.TR ACC,r",  0x11, 0x5C, 0, 0x5C, 0x5C, ""},
    {"MOV.RT r,ACC",  0x3E, 0x00, 0, 0x3E, 0x3E, ""},
    // Nibbles and exchanges
    {"MOVLN r,A",     0xCD, 0xAB, 0, 0xCD, 0xAD, ""},
    {"MOVHN r,A",     0xCD, 0xAB, 0, 0xCD, 0xDB, ""},
    {"MOVLN A,r",     0xCD, 0xAB, 0, 0x0B, 0xAB, ""},
    {"MOVHN A,r",     0xCD, 0xAB, 0, 0x0A, 0xAB, ""},
    {"RRD r",         0xCD, 0xAB, 0, 0xCB, 0xDA, ""},
    {"RLD r",         0xCD, 0xAB, 0, 0xCA, 0xBD, ""},
    {"XCHL r",        0xCD, 0xAB, 0, 0xCB, 0xAD, ""},
    {"XCHH r",        0xCD, 0xAB, 0, 0xCA, 0xDB, ""},
    {"XCH r",         0xCD, 0xAB, 0, 0xAB, 0xCD, ""},
    // Bits
    {"BCLR r,3",      0x00, 0xFF, 0, 0x00, 0xF7, ""},
    {"BSET r,7",      0x00, 0x00, 0, 0x00, 0x80, ""},
    {"BTGL r,0",      0x00, 0x01, 0, 0x00, 0x00, ""},
    // Table reads of the word 0xA55A (low byte first) at the table pointer
    {"TBLRD r",       0x00, 0x00, 0, 0x00, 0x5A, ""},
    {"TBLRD r,+",     0x00, 0x00, 0, 0x00, 0x5A, ""},
    {"TBLRD r,-",     0x00, 0x00, 0, 0x00, 0x5A, ""},
    {"TBLRDA r",      0x01, 0x00, 0, 0x01, 0xA5, ""},
    // REPEAT reads its count and changes no data
    {"REPEAT r",      0x00, 0x03, 0, 0x00, 0x03, ""},
    // Two-word jumps: unsigned compares, bit tests, decrements
    {"JGE A,r,taken",     0x05, 0x05, 0, 0x05, 0x05, "", kTaken},
    {"JGE A,r,taken",     0x04, 0x05, 0, 0x04, 0x05, "", kFallsThrough},
    {"JLE A,r,taken",     0x05, 0x04, 0, 0x05, 0x04, "", kFallsThrough},
    {"JLE A,r,taken",     0x04, 0x85, 0, 0x04, 0x85, "", kTaken},
    {"JEQ A,r,taken",     0x07, 0x07, 0, 0x07, 0x07, "", kTaken},
    {"JEQ A,r,taken",     0x07, 0x06, 0, 0x07, 0x06, "", kFallsThrough},
    {"JBC r,3,taken",     0x00, 0xF7, 0, 0x00, 0xF7, "", kTaken},
    {"JBC r,3,taken",     0x00, 0x08, 0, 0x00, 0x08, "", kFallsThrough},
    {"JBS r,3,taken",     0x00, 0x08, 0, 0x00, 0x08, "", kTaken},
    {"JBS r,3,taken",     0x00, 0xF7, 0, 0x00, 0xF7, "", kFallsThrough},
    {"DJNZ A,r,taken",    0x55, 0x01, 0, 0x00, 0x01, "", kFallsThrough},
    {"DJNZ A,r,taken",    0x55, 0x00, 0, 0xFF, 0x00, "", kTaken},
    {"DJNZ r,taken",      0x55, 0x01, 0, 0x55, 0x00, "", kFallsThrough},
    {"DJNZ r,taken",      0x55, 0x00, 0, 0x55, 0xFF, "", kTaken},
    {"JGE A,#0x80,taken", 0x80, 0x00, 0, 0x80, 0x00, "", kTaken},
    {"JLE A,#0x80,taken", 0x81, 0x00, 0, 0x81, 0x00, "", kFallsThrough},
    {"JEQ A,#0x80,taken", 0x80, 0x00, 0, 0x80, 0x00, "", kTaken},
    // Transfers; the stack holds the address of taken for the returns
    {"NOP",               0x12, 0x34, 1, 0x12, 0x34, ""},
    {"JMP taken",         0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"CALL taken",        0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"TCALL taken",       0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"LJMP taken",        0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"LCALL taken",       0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"RET",               0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
    {"RETI",              0x12, 0x34, 1, 0x12, 0x34, "", kTaken},
};
// clang-format on

// Where the operand r of a row lies.
enum Place {
    kImmediate, // the row has no r
    kCommon,    // common RAM
    kBanked,    // banked RAM of the bank in BSR0
    kIndf0,     // behind INDF0: FSR0 into the bank in BSR0, stepping up
    kIndf1,     // behind INDF1: FSR1 into the bank in BSR1, stepping up
    kIndf2,     // behind INDF2: FSR2 into the bank in BSR2, stepping up
    kRegister,  // a register without side effects (LCDPAGE)
};
const char* const kPlaceNames[] = {"", "common", "banked", "INDF0", "INDF1", "INDF2", "register"};

// The pointers and banks of the placements; the indirect registers' cells
// lie in other banks than BSR0's own cell, so a runner that takes the
// wrong bank misses them.
constexpr int kCommonR = 0x57;
constexpr int kBankedR = 0xA3;
constexpr int kBsr0 = 5;
constexpr int kFsr0 = 0x9C;
constexpr int kFsr1 = 0xB1, kBsr1 = 9;
constexpr int kFsr2 = 0xE4, kBsr2 = 11;
constexpr int kPtrcon = 0xBB; // FSR0, FSR1 and FSR2 post-increment

struct Param
{
    int index; // into kCases
    Place place;
};

std::string InstructionText(const Case& c, Place place);

// A row takes r when its text names it.
bool TakesR(const Case& c)
{
    return InstructionText(c, kCommon) != c.text;
}

std::vector<Param> AllParams()
{
    std::vector<Param> params;
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        if (!TakesR(kCases[i])) {
            params.push_back({i, kImmediate});
            continue;
        }
        for (Place place : {kCommon, kBanked, kIndf0, kIndf1, kIndf2, kRegister})
            params.push_back({i, place});
    }
    return params;
}

// "ADD r,A" on banked RAM: ADD_r_A__banked; "TBLRD r,+": TBLRD_r_plus,
// "ADD A,#0x08": ADD_A_0x08. The second row of the same text gets _2.
std::string ParamName(const ::testing::TestParamInfo<Param>& info)
{
    const Param& p = info.param;
    int nth = 1;
    for (int i = 0; i < p.index; ++i)
        nth += std::string(kCases[i].text) == kCases[p.index].text;
    std::string name;
    for (const char* s = kCases[p.index].text; *s; ++s) {
        if (std::isalnum(static_cast<unsigned char>(*s)))
            name += *s;
        else if (*s == '+' || *s == '-')
            name += *s == '+' ? "plus" : "minus";
        else if (*s != '#')
            name += '_';
    }
    if (nth > 1)
        name += "_" + std::to_string(nth);
    if (p.place != kImmediate)
        name += std::string("__") + kPlaceNames[p.place];
    return name;
}

// The row's instruction with r as its data address (0x40 for an immediate
// row, which has none).
std::string InstructionText(const Case& c, Place place)
{
    int r = 0x40;
    switch (place) {
    case kCommon: r = kCommonR; break;
    case kBanked: r = kBankedR; break;
    case kIndf0: r = Reg::INDF0; break;
    case kIndf1: r = Reg::INDF1; break;
    case kIndf2: r = Reg::INDF2; break;
    case kRegister: r = Reg::LCDPAGE; break;
    case kImmediate: break;
    }
    std::string text = c.text;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", r);
    const auto isWordChar = [&text](size_t i) {
        return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
    };
    for (size_t at = 0; (at = text.find('r', at)) != std::string::npos;) {
        if ((at == 0 || !isWordChar(at - 1)) && !isWordChar(at + 1)) {
            text.replace(at, 1, hex);
            at += 4;
        } else {
            ++at;
        }
    }
    return text;
}

std::string Program(const Case& c, Place place)
{
    std::ostringstream program;
    program << "        NOP                 ; settles the clock on the steady path\n"
            << "start:  " << InstructionText(c, place) << "\n"
            << "next:   JMP next\n"
            << "        .org 0x10\n"
            << "taken:  JMP taken\n"
            << "        .org " << kTableWord << "\n"
            << "        .dw " << kTableBytes << "\n";
    return program.str();
}

// A failing case prints as its instruction.
void PrintTo(const Param& p, std::ostream* os)
{
    *os << InstructionText(kCases[p.index], p.place);
}

int FlagBit(const std::string& name)
{
    static const char* const kNames[] = {"C", "DC", "Z", "OV", "SLE", "SGE"};
    for (int i = 0; i < 6; ++i)
        if (name == kNames[i])
            return i;
    ADD_FAILURE() << "bad flag name " << name;
    return 0;
}

class Instruction : public CpuTest, public ::testing::WithParamInterface<Param>
{
protected:
    enum Path { kFromReset, kSteady };

    const Case& Row() const { return kCases[GetParam().index]; }
    Place Where() const { return GetParam().place; }

    // The operand as the instruction sees it.
    void PlaceOperand(int value)
    {
        SetReg(::Reg::BSR0, kBsr0);
        SetReg(::Reg::FSR0, kFsr0);
        SetReg(::Reg::BSR1, kBsr1);
        SetReg(::Reg::FSR1, kFsr1);
        SetReg(::Reg::BSR2, kBsr2);
        SetReg(::Reg::FSR2, kFsr2);
        SetReg(::Reg::PTRCON, kPtrcon);
        switch (Where()) {
        case kImmediate:
        case kCommon: cpu->SetRegister(kCommonR, value); break;
        case kBanked: SetBanked(kBsr0, kBankedR - 0x80, value); break;
        case kIndf0: SetBanked(kBsr0, kFsr0 - 0x80, value); break;
        case kIndf1: SetBanked(kBsr1, kFsr1 - 0x80, value); break;
        case kIndf2: SetBanked(kBsr2, kFsr2 - 0x80, value); break;
        case kRegister: SetReg(::Reg::LCDPAGE, value); break;
        }
    }
    int Operand()
    {
        switch (Where()) {
        case kImmediate:
        case kCommon: return Common(kCommonR - 0x40);
        case kBanked: return Banked(kBsr0, kBankedR - 0x80);
        case kIndf0: return Banked(kBsr0, kFsr0 - 0x80);
        case kIndf1: return Banked(kBsr1, kFsr1 - 0x80);
        case kIndf2: return Banked(kBsr2, kFsr2 - 0x80);
        case kRegister: return Reg(::Reg::LCDPAGE);
        }
        return -1;
    }
    // An instruction steps the pointer of an indirect register it names
    // once, whether it reads, writes or both.
    void ExpectPointers()
    {
        EXPECT_EQ(Reg(::Reg::FSR0), kFsr0 + (Where() == kIndf0));
        EXPECT_EQ(Reg(::Reg::FSR1), kFsr1 + (Where() == kIndf1));
        EXPECT_EQ(Reg(::Reg::FSR2), kFsr2 + (Where() == kIndf2));
        EXPECT_EQ(Reg(::Reg::BSR0), kBsr0);
        EXPECT_EQ(Reg(::Reg::BSR1), kBsr1);
        EXPECT_EQ(Reg(::Reg::BSR2), kBsr2);
    }

    void RunRow(Path path)
    {
        const Case& c = Row();
        // The flags the instruction sets, as a mask and values.
        int mask = 0, values = 0;
        std::istringstream words(c.flags);
        for (std::string token; words >> token;) {
            const size_t split = token.find_first_of("01");
            const int bit = FlagBit(token.substr(0, split));
            mask |= 1 << bit;
            values |= (token[split] == '1') << bit;
        }
        const std::string program = Program(c, Where());
        SCOPED_TRACE(InstructionText(c, Where()));

        for (int others : {0x00, 0xFE}) {
            SCOPED_TRACE(others ? "other flags 1" : "other flags 0");
            SetUp();
            ASSERT_TRUE(Load(program.c_str()));
            const int32_t start = Label("start");
            if (path == kFromReset)
                Regs().SetPC(start);
            else
                ASSERT_EQ(Step(), CCpu::Completed); // the NOP
            ASSERT_EQ(PC(), start);
            PlaceOperand(c.r);
            SetReg(::Reg::TABPTRH, 0);
            SetReg(::Reg::TABPTRM, (2 * kTableWord) >> 8);
            SetReg(::Reg::TABPTRL, (2 * kTableWord) & 0xFF);
            SetReg(::Reg::ACC, c.acc);
            cpu->Push(Label("taken"));
            const int before = 0xC0 | others | c.carry;
            SetReg(::Reg::STATUS, before);

            // The path the instruction's first drive step takes.
            const uint32_t attention = Regs().Attention();
            if (path == kFromReset) {
                ASSERT_TRUE(attention & CpuReason::kClockSettling);
            } else {
                ASSERT_EQ(attention & (CpuReason::kClockNotSteady | CpuReason::kSecondCycle |
                                       CpuReason::kRepeating),
                          0u)
                    << "not the steady path";
            }

            ASSERT_EQ(Step(), CCpu::Completed);

            EXPECT_EQ(Acc(), c.wantAcc);
            EXPECT_EQ(Operand(), c.wantR);
            // Unnamed flags keep their value; a carry the row does not name
            // stays.
            const int want = (before & ~mask) | values;
            EXPECT_EQ(Status(), want) << std::hex << "STATUS 0x" << Status() << " want 0x" << want;
            EXPECT_EQ(PC(), Label(c.jump == kTaken ? "taken" : "next"));
            const krt2480::Op op = krt2480::Classify(cpu->ReadProgramWord(start));
            EXPECT_EQ(cpu->GetCycleCount(), krt2480::Info(op).cycles);
            ExpectPointers();
        }
    }
};

TEST_P(Instruction, FromReset)
{
    RunRow(kFromReset);
}

TEST_P(Instruction, OnTheSteadyPath)
{
    RunRow(kSteady);
}

INSTANTIATE_TEST_SUITE_P(OpcodeMap, Instruction, ::testing::ValuesIn(AllParams()), ParamName);

// Every instruction with a data address r has a row, so that each of its
// runners is reached.
TEST(InstructionRows, CoverEveryInstructionWithAnROperand)
{
    std::map<krt2480::Op, int> rows;
    for (const Case& c : kCases) {
        const kv9asm::AssemblyResult result =
            kv9asm::AssembleSource(QString::fromStdString(Program(c, kCommon)));
        ASSERT_TRUE(result.ok) << c.text << ": " << result.errors.join('\n').toStdString();
        ++rows[krt2480::Classify(result.words.at(1))];
    }
    for (int i = 1; i < int(krt2480::Op::Count); ++i) {
        const krt2480::InsnInfo& info = krt2480::Info(krt2480::Op(i));
        const std::string operands = info.operands;
        const bool takesR = operands == "r" || operands.rfind("r,", 0) == 0 ||
                            operands.find(",r") != std::string::npos;
        if (takesR) {
            EXPECT_GT(rows[krt2480::Op(i)], 0) << info.mnemonic << " " << info.operands;
        }
    }
}

} // namespace
