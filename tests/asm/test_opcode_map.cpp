// Every row of the opcode map, in both directions: the text assembles to the
// word(s), and the word(s) disassemble to the same text.
#include "AsmTestSupport.h"
#include "Disassembler.h"
#include "Krt2480Isa.h"

#include <set>

using krt2480::Op;

namespace {

// One instruction as text and as words, used in both directions, so the text must match the
// disassembler's spelling exactly, including the number of hex digits. Operands are packed into
// the first word: in JBC 0x12,5,0x0ABCD the bit number is added to 0x58, giving 0x5D, and the
// address fills the low byte, giving 0x5D12.
struct Row
{
    const char* text; // as the disassembler prints it
    // One or two words, in address order. The second word of a jump holds the low 16 bits of its
    // target; LJMP 0x1ABCD keeps the upper 1 in its first word, 0x0021.
    std::vector<uint16_t> words;
};

// Every instruction at address 0x100, with operand fields that are all nonzero.
const Row kRows[] = {
    {"NOP", {0x0000}},
    {"WDTRST", {0x0001}},
    {"SLEEP", {0x0002}},
    {"RET", {0x2BFE}},
    {"RETI", {0x2BFF}},
    {"LJMP 0x1ABCD", {0x0021, 0xABCD}},
    {"LCALL 0xF1234", {0x003F, 0x1234}},
    {"RRD 0x12", {0x0112}},
    {"OR A,0x12", {0x0212}},
    {"OR 0x12,A", {0x0312}},
    {"AND A,0x12", {0x0412}},
    {"AND 0x12,A", {0x0512}},
    {"XOR A,0x12", {0x0612}},
    {"XOR 0x12,A", {0x0712}},
    {"CPL A,0x12", {0x0812}},
    {"CPL 0x12", {0x0912}},
    {"RRC A,0x12", {0x0A12}},
    {"RRC 0x12", {0x0B12}},
    {"RLC A,0x12", {0x0C12}},
    {"RLC 0x12", {0x0D12}},
    {"SWAP A,0x12", {0x0E12}},
    {"SWAP 0x12", {0x0F12}},
    {"ADD A,0x12", {0x1012}},
    {"ADD 0x12,A", {0x1112}},
    {"ADDC A,0x12", {0x1212}},
    {"ADDC 0x12,A", {0x1312}},
    {"DADDC A,0x12", {0x1412}},
    {"DADDC 0x12,A", {0x1512}},
    {"SUB A,0x12", {0x1612}},
    {"SUB 0x12,A", {0x1712}},
    {"SUBB A,0x12", {0x1812}},
    {"SUBB 0x12,A", {0x1912}},
    {"DSUBB A,0x12", {0x1A12}},
    {"DSUBB 0x12,A", {0x1B12}},
    {"INC A,0x12", {0x1C12}},
    {"INC 0x12", {0x1D12}},
    {"DEC A,0x12", {0x1E12}},
    {"DEC 0x12", {0x1F12}},
    {"MOV A,0x12", {0x2012}},
    {"MOV 0x12,A", {0x2112}},
    {"SHRC A,0x12", {0x2212}},
    {"SHLC A,0x12", {0x2312}},
    {"CLR 0x12", {0x2412}},
    {"TST 0x12", {0x2512}},
    {"MOVLN 0x12,A", {0x2612}},
    {"REPEAT 0x12", {0x2712}},
    {"MOVHN 0x12,A", {0x2812}},
    {"MOVLN A,0x12", {0x2912}},
    {"MOVHN A,0x12", {0x2A12}},
    {"TBLRD 0x12", {0x2C12}},
    {"TBLRD 0x12,+", {0x2D12}},
    {"TBLRD 0x12,-", {0x2E12}},
    {"TBLRDA 0x12", {0x2F12}},
    {"TCALL 0xABC", {0x3ABC}},
    {"MOV TABPTRL,#0x12", {0x4012}},
    {"MOV TABPTRM,#0x12", {0x4112}},
    {"MOV TABPTRH,#0x12", {0x4212}},
    {"MOV BSR0,#0x12", {0x4312}},
    {"OR A,#0x12", {0x4412}},
    {"AND A,#0x12", {0x4512}},
    {"XOR A,#0x12", {0x4612}},
    {"JGE A,#0x12,0x0ABCD", {0x4712, 0xABCD}},
    {"JLE A,#0x12,0x0ABCD", {0x4812, 0xABCD}},
    {"JEQ A,#0x12,0x0ABCD", {0x4912, 0xABCD}},
    {"ADD A,#0x12", {0x4A12}},
    {"ADDC A,#0x12", {0x4B12}},
    {"SUB A,#0x12", {0x4C12}},
    {"SUBB A,#0x12", {0x4D12}},
    {"MOV A,#0x12", {0x4E12}},
    {"RLD 0x12", {0x4F12}},
    {"DJNZ A,0x12,0x0ABCD", {0x5012, 0xABCD}},
    {"DJNZ 0x12,0x0ABCD", {0x5112, 0xABCD}},
    {"XCHL 0x12", {0x5212}},
    {"XCHH 0x12", {0x5312}},
    {"XCH 0x12", {0x5412}},
    {"JGE A,0x12,0x0ABCD", {0x5512, 0xABCD}},
    {"JLE A,0x12,0x0ABCD", {0x5612, 0xABCD}},
    {"JEQ A,0x12,0x0ABCD", {0x5712, 0xABCD}},
    {"JBC 0x12,5,0x0ABCD", {0x5D12, 0xABCD}},
    {"JBS 0x12,5,0x0ABCD", {0x6512, 0xABCD}},
    {"BCLR 0x12,5", {0x6D12}},
    {"BSET 0x12,5", {0x7512}},
    {"BTGL 0x12,5", {0x7D12}},
    {"MOV 0x15,0x80", {0x9580}},
    {"MOV 0x80,0x15", {0xB580}},
    {"MOV.RT 0x05,0x15", {0xB505}},
    {"JMP 0x01ABC", {0xDABC}},
    {"CALL 0x01ABC", {0xFABC}},
};

} // namespace

// The address matters, not just the text: a conditional jump reaches its own 64K half and JMP its
// own page, so 0x0ABCD and 0x01ABC would be refused from some other addresses. The words are
// therefore read back from 0x100.
TEST(AsmOpcodeMap, EveryRowAssemblesToItsWords)
{
    for (const Row& row : kRows) {
        const QString source = QStringLiteral(".org 0x100\n") + QLatin1String(row.text);
        const kv9asm::AssemblyResult r = AssembleOk(source);
        EXPECT_EQ(WordsFrom(r, 0x100), row.words) << row.text;
    }
}

// Uses the same address 0x100 as the assembling test, because the upper target bits are not in the
// words of a short jump and have to come from where it stands.
TEST(AsmOpcodeMap, EveryRowDisassemblesToItsText)
{
    for (const Row& row : kRows) {
        int length = 0;
        // One-word rows get 0x5555 as the following word. It must leave no trace in the text or in
        // the length.
        const uint16_t w2 = row.words.size() > 1 ? row.words[1] : 0x5555;
        EXPECT_EQ(kv9asm::DisassembleInstruction(0x100, row.words[0], w2, &length),
                  QLatin1String(row.text));
        EXPECT_EQ(length, int(row.words.size())) << row.text;
    }
}

// Fails when an instruction is added without a row in the table, and names it. The first word
// alone decides the instruction, so operands and second words play no part.
TEST(AsmOpcodeMap, TheRowsCoverEveryInstruction)
{
    std::set<Op> covered;
    for (const Row& row : kRows)
        covered.insert(krt2480::Classify(row.words[0]));
    // Starts at 1, so the enum value 0 is not asked for, and stops before Op::Count, which serves
    // as the end mark.
    for (int op = 1; op < int(Op::Count); ++op)
        EXPECT_TRUE(covered.count(Op(op)))
            << krt2480::Info(Op(op)).mnemonic << " " << krt2480::Info(Op(op)).operands;
}

TEST(AsmOpcodeMap, UnknownWordsDisassembleAsData)
{
    // The values hug the edges of the gaps between known words: 0x0003 follows SLEEP at 0x0002,
    // 0x001F and 0x0040 lie either side of the LJMP and LCALL range 0x0020..0x003F, and 0x2BFD
    // comes just before RET at 0x2BFE.
    for (uint16_t w : {0x0003, 0x001F, 0x0040, 0x00FF, 0x2B00, 0x2BFD}) {
        int length = 0;
        const QString text = kv9asm::DisassembleInstruction(0, w, 0x1234, &length);
        // arg() writes lower-case hex digits, and toUpper() also changes the directive and prefix,
        // so those are put back: ".dw 0x2bfd" becomes ".DW 0X2BFD" and then ".dw 0x2BFD".
        EXPECT_EQ(text, QStringLiteral(".dw 0x%1")
                            .arg(w, 4, 16, QLatin1Char('0'))
                            .toUpper()
                            .replace(QLatin1String(".DW 0X"), QLatin1String(".dw 0x")));
        // Data takes one word, so the 0x1234 after it stays to be decoded on its own.
        EXPECT_EQ(length, 1);
    }
}
