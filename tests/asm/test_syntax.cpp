// The source language: statements, numbers and expressions, directives,
// macros, includes, and the outputs beside the image.
#include "AsmTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kv9asm::AssemblyOptions;
using kv9asm::AssemblyResult;

namespace {

// Creates the missing parent folders first, so a path such as lib/defs.asm works in an empty
// directory. The ASSERT needs a function returning void and leaves just this helper when it fails,
// so the calling test goes on. The file is flushed and closed when f goes out of scope.
void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
    f.write(text);
}

} // namespace

// The sources mix upper and lower case, tabs and blanks around commas and '#'. START must resolve
// to the label written as start, at address 0, which is the 0x0000 after 0x4905.
TEST(AsmSyntax, MnemonicsAndKeywordsIgnoreCaseAndSpacing)
{
    const AssemblyResult r = AssembleOk(QStringLiteral("start: mov a , # 5 ; comment\n"
                                                       "  Jeq A,#5,START\n"
                                                       "\tmov tabptrl,#1\n"
                                                       "tblrd 0x40 , +\n"
                                                       "bset status,z"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x4E05, 0x4905, 0x0000, 0x4001, 0x2D40, 0x720F}));
}

TEST(AsmSyntax, ExpressionsFollowCPrecedence)
{
    struct Case
    {
        const char* expr;
        qint64 value;
    };
    // Many rows are chosen so that a wrong binding changes the value: 1|2^3 is 1|(2^3) = 1, while
    // working from left to right gives 0. Division cuts toward zero (-5/2 = -2, -5%2 = -1) and >>
    // keeps the sign (-16>>2 = -4). Comparisons chain from the left, so 5>4>3 becomes 1>3, which
    // is 0.
    const Case cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"1+2<<1", 6},
        {"1<<4|1", 17},
        {"5&3|8", 9},
        {"1|2^3", 1},
        {"6^3", 5},
        {"~0&0xFF", 255},
        {"-5/2", -2},
        {"-5%2", -1},
        {"0x10>>2", 4},
        {"-16>>2", -4},
        {"0b101", 5},
        {"0B11", 3},
        {"0XfF", 255},
        {"'A'+1", 66},
        {"'\\n'", 10},
        {"'\\x41'", 65},
        {"'\\''", 39},
        {"';'", 59},
        {"2*-3", -6},
        {"- - 4", 4},
        {"+7", 7},
        {"STATUS", 0x0F},
        {"PDECON|STBH<<8", 0x433F},
        {"c+z+to", 9},
        {"GLINTD", 2},
        {"$+2", 0x12},
        // Comparisons and the logical operators give 1 or 0, below the bit operators.
        {"1+1==2", 1},
        {"3!=3", 0},
        {"2<3==1", 1},
        {"1<<2<5", 1},
        {"-1<0", 1},
        {"4<=4 && 5>=6", 0},
        {"0||2>1", 1},
        {"6&3==2", 0}, // & below ==: 6 & (3 == 2)
        {"1|2&&0", 0},
        {"!0+!5", 1},
        {"!!7", 1},
        {"5>4>3", 0},
    };
    for (const Case& c : cases) {
        // The .org gives $ a known value other than zero, so $+2 must be 0x12. One arg() call does
        // not scan the text it inserts, so the %2 in "-5%2" is not taken for a second place
        // marker.
        const QString source = QStringLiteral(".org 0x10\nX = %1").arg(QLatin1String(c.expr));
        const AssemblyResult r = AssembleOk(source);
        EXPECT_EQ(r.symbols.value(QStringLiteral("X")), c.value) << c.expr;
    }
}

// Addresses have to be settled before the constants: JMP takes word 0 and .dw words 1 and 2, so
// later is 3 and finish is 5. SIZE is then 5 - 3 = 2 and TWICE is 4, although .dw uses both above
// the line that defines TWICE.
TEST(AsmSyntax, SymbolsMayBeUsedBeforeTheirDefinition)
{
    const AssemblyResult r = AssembleOk(QStringLiteral("        JMP later\n"
                                                       "        .equ SIZE, finish - later\n"
                                                       "        .dw SIZE, TWICE\n"
                                                       "TWICE = SIZE * 2\n"
                                                       "later:  NOP\n"
                                                       "        NOP\n"
                                                       "finish:\n"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0xC003, 0x0002, 0x0004, 0x0000, 0x0000}));
    EXPECT_EQ(r.symbols.value(QStringLiteral("finish")), 5);
    EXPECT_EQ(r.symbols.value(QStringLiteral("SIZE")), 2);
    EXPECT_FALSE(r.symbols.contains(QStringLiteral("STATUS"))) << "predefined names stay out";
}

// Bytes fill the low half of a word first, and an odd last byte gets a zero high half, so "ABC"
// gives 0x4241, 0x0043. A directive starts on a fresh word. With .asciz both strings get their own
// zero: 64 65 00 66 00 becomes 0x6564, 0x6600, 0x0000.
TEST(AsmSyntax, DataPacksBytesLowFirst)
{
    const AssemblyResult r = AssembleOk(QStringLiteral(".ascii \"ABC\"\n"
                                                       ".asciz \"de\", \"f\"\n"
                                                       ".db 1, \"x\", -1\n"
                                                       ".dw 0x1234, -2, 'q'\n"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x4241, 0x0043, 0x6564, 0x6600, 0x0000, 0x7801,
                                              0x00FF, 0x1234, 0xFFFE, 0x0071}));
}

TEST(AsmSyntax, OrgFillAndAlignPlaceWords)
{
    AssemblyOptions options;
    options.fill = 0xFFFF;
    const AssemblyResult r = AssembleOk(QStringLiteral("NOP\n"
                                                       ".align 4\n"
                                                       ".fill 2, 0x1111\n"
                                                       ".org 8\n"
                                                       ".fill 1\n"
                                                       ".align 1\n"),
                                        options);
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0x1111, 0x1111,
                                              0xFFFF, 0xFFFF, 0x0000}));
}

TEST(AsmSyntax, SizeOptionPadsTheImageWithTheFill)
{
    AssemblyOptions options;
    // The size is in bytes and a word is two of them, so the image has four words. The fill shows
    // up both in the gap before .org 2 and in the tail after RET.
    options.sizeBytes = 8;
    options.fill = 0xABCD;
    const AssemblyResult r = AssembleOk(QStringLiteral("NOP\n.org 2\nRET"), options);
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x0000, 0xABCD, 0x2BFE, 0xABCD}));
}

// The short operand t has five bits (0x00 to 0x1F) and shares the high byte with the opcode; the
// low byte holds the full address r. MOV t,r is 0x8000 + t * 0x100 + r and MOV r,t is 0xA000 + t *
// 0x100 + r, so MOV.RT 0x05, 0x06 has t = 6 and r = 5 and gives 0xA605.
TEST(AsmSyntax, MovPicksTheShortAddressEncoding)
{
    struct Case
    {
        const char* text;
        uint16_t word;
    };
    const Case cases[] = {
        {"MOV 0x05, 0x40", 0x8540},    // destination below 0x20: MOV t,r
        {"MOV 0x40, 0x05", 0xA540},    // source below 0x20: MOV r,t
        {"MOV 0x05, 0x06", 0x8506},    // both: MOV t,r
        {"MOV.RT 0x05, 0x06", 0xA605}, // forced MOV r,t
        {"MOV.TR 0x1F, 0xFF", 0x9FFF}, {"mov.rt 0xFF, 0x1F", 0xBFFF},
        {"MOV PORTA, STATUS", 0xAF31}, // 0x31 := 0x0F
        {"MOV ACC, 0x80", 0x8A80},     // ACC is the constant 0x0A, not the keyword A
    };
    for (const Case& c : cases) {
        const AssemblyResult r = AssembleOk(QLatin1String(c.text));
        EXPECT_EQ(r.words, std::vector<uint16_t>{c.word}) << c.text;
    }
}

// An immediate may be written signed or unsigned as long as it fits a byte: -1 and 255 both encode
// as 0xFF, and -128 as 0x80.
TEST(AsmSyntax, NegativeImmediatesAreTwosComplement)
{
    const AssemblyResult r = AssembleOk(QStringLiteral("ADD A,#-1\nMOV A,#-128\nSUB A,#255"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x4AFF, 0x4E80, 0x4CFF}));
}

TEST(AsmSyntax, JumpTargetsAtTheirBoundaries)
{
    // A two-word jump at 0xFFFE has its successor at 0x10000; one at 0xFFFD stays in the low
    // half. JMP at the last word of a page stays in that page.
    const AssemblyResult r = AssembleOk(QStringLiteral(".org 0xFFFD\n"
                                                       "JEQ A,#1,0x0FFFF\n"
                                                       "JEQ A,#2,0x10005\n"
                                                       ".org 0x1FFF\n"
                                                       "CALL 0x0000\n"
                                                       ".org 0x1FFFF\n"
                                                       "JBS 0x10,7,0x00003\n"
                                                       "LJMP 0xFFFFF\n"));
    // The first JEQ fills 0xFFFD and 0xFFFE, so the second starts at 0xFFFF and its address word
    // falls on 0x10000. That word holds just the low 16 bits of the target, hence 0x0005 for
    // 0x10005.
    EXPECT_EQ(r.words[0xFFFD], 0x4901);
    EXPECT_EQ(r.words[0xFFFE], 0xFFFF);
    EXPECT_EQ(r.words[0xFFFF], 0x4902);
    EXPECT_EQ(r.words[0x10000], 0x0005);
    // This word was placed after the ones above although its address is lower: .org may go back to
    // free words.
    EXPECT_EQ(r.words[0x1FFF], 0xE000);
    // LJMP carries a 20-bit target, with the top four bits in the low digit of its first word and
    // the rest in the second: 0xFFFFF gives 0x002F, 0xFFFF.
    EXPECT_EQ(WordsFrom(r, 0x1FFFF), (std::vector<uint16_t>{0x6710, 0x0003, 0x002F, 0xFFFF}));
}

// TWICE passes its own parameter on to WAIT, so r must be replaced before the inner call is
// expanded. An expansion of WAIT takes four words; the DJNZ of the first returns to its own @again
// at 2 and that of the second to 6. With a shared local label the two would collide.
TEST(AsmSyntax, MacrosSubstituteParametersAndKeepLocalLabelsApart)
{
    const AssemblyResult r = AssembleOk(QStringLiteral(".macro WAIT reg, n\n"
                                                       "        MOV A,#n\n"
                                                       "        MOV reg,A\n"
                                                       "@again: DJNZ reg,@again\n"
                                                       ".endm\n"
                                                       ".macro TWICE r\n"
                                                       "        WAIT r, 2\n"
                                                       "        WAIT r, 0x3\n"
                                                       ".endm\n"
                                                       "start:  TWICE 0x40\n"));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x4E02, 0x2140, 0x5140, 0x0002, 0x4E03, 0x2140,
                                              0x5140, 0x0006}));
    EXPECT_EQ(r.symbols.value(QStringLiteral("start")), 0);
    // Local labels are internal to an expansion and must not leak into the symbol table.
    for (const QString& name : r.symbols.keys())
        EXPECT_FALSE(name.startsWith(QLatin1Char('@'))) << name;
    // Expanded lines are listed with a '+' after their line number in the macro body.
    EXPECT_TRUE(
        r.listing.contains(QStringLiteral("00000  4E02                2+         MOV A,#2")))
        << r.listing;
    // The listing shows the text after substitution, but the number 4 is the line in the body of
    // WAIT, not the line of the call.
    EXPECT_TRUE(r.listing.contains(QStringLiteral("4+ @again: DJNZ 0x40,@again"))) << r.listing;
}

// defs.asm asks for "more.asm", which exists just in lib/, so the lookup fails if it starts from
// the folder of main.asm. The words also show the order: the NOP of the innermost file comes
// first, then MOV A,#0x42 from MORE + 1. The directory is deleted with dir, so dir must outlive
// the assembly.
TEST(AsmSyntax, IncludesAreReadRelativeToTheIncludingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("main.asm")), "        .include \"lib/defs.asm\"\n"
                                                        "        MOV A,#VALUE\n");
    WriteFile(dir.filePath(QStringLiteral("lib/defs.asm")), ".include \"more.asm\"\n"
                                                            "VALUE = MORE + 1\n");
    WriteFile(dir.filePath(QStringLiteral("lib/more.asm")), "MORE = 0x41\nNOP\n");
    const AssemblyResult r = kv9asm::AssembleFile(dir.filePath(QStringLiteral("main.asm")));
    ASSERT_TRUE(r.ok) << r.errors.join(QLatin1Char('\n'));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x0000, 0x4E42}));
}

// Words 2 and 3 come out as the fill 0x7777, like any gap that .org skips, so .reserve itself
// wrote nothing there.
TEST(AsmSyntax, ReserveKeepsWordsFreeWithoutPlacingThem)
{
    AssemblyOptions options;
    options.fill = 0x7777;
    const AssemblyResult r = AssembleOk(QStringLiteral(".reserve 2, 2\n"
                                                       "NOP\nNOP\n.org 4\nRET\n"),
                                        options);
    EXPECT_EQ(r.words, (std::vector<uint16_t>{0x0000, 0x0000, 0x7777, 0x7777, 0x2BFE}));
}

TEST(AsmSyntax, ListingShowsAddressWordsAndSource)
{
    const AssemblyResult r = AssembleOk(QStringLiteral("; head\n"
                                                       "        .org 0x20\n"
                                                       "loop:   JEQ A,#1,loop\n"
                                                       "        .dw 1,2,3,4\n"));
    // Splitting into lines makes contains() compare whole lines, so the exact columns are part of
    // the check. A row shows at most three words; the fourth of .dw goes to a row of its own with
    // its address, 0x22 + 3 = 0x25, and no source text.
    const QStringList lines = r.listing.split(QLatin1Char('\n'));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("00020  4901 0020           3  loop:   JEQ A,#1,loop")))
        << r.listing;
    EXPECT_TRUE(lines.contains(QStringLiteral("00022  0001 0002 0003      4          .dw 1,2,3,4")))
        << r.listing;
    EXPECT_TRUE(lines.contains(QStringLiteral("00025  0004"))) << r.listing;
}

// The table is valid source: negative values are written in decimal, others in hexadecimal. It
// ends in a newline, so the appended .dw starts on its own line, and -3 comes back as the word
// 0xFFFD.
TEST(AsmSyntax, SymbolTableTextReassembles)
{
    const AssemblyResult r = AssembleOk(QStringLiteral("NEG = -3\n.org 0x1234\nhere: NOP"));
    const QString table = kv9asm::SymbolTableText(r.symbols);
    EXPECT_EQ(table, QStringLiteral("NEG = -3\nhere = 0x1234\n"));
    const AssemblyResult again = AssembleOk(table + QStringLiteral(".dw NEG, here"));
    EXPECT_EQ(again.words, (std::vector<uint16_t>{0xFFFD, 0x1234}));
}

TEST(AsmSyntax, TheReadmeExampleAssembles)
{
    QFile readme(QStringLiteral(KV9_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The search for the code block starts at the Assembler heading, so asm blocks further up are
    // passed over. Renaming that heading or the ```asm fence makes this test fail.
    const int section = text.indexOf(QLatin1String("\n## Assembler"));
    ASSERT_GE(section, 0);
    const int start = text.indexOf(QLatin1String("```asm\n"), section);
    ASSERT_GE(start, 0);
    const int end = text.indexOf(QLatin1String("```"), start + 7);
    // The 7 is the length of the opening fence with its newline, so the text begins at the first
    // source line.
    const AssemblyResult r = AssembleOk(text.mid(start + 7, end - start - 7));
    // Guards the index 0x20 used below.
    ASSERT_GE(r.words.size(), 0x21u);
    EXPECT_EQ(r.words[0], 0x0020); // LJMP main
    EXPECT_EQ(r.words[1], 0x0020);
    EXPECT_EQ(r.words[0x20], 0x2440); // CLR COUNT
}
