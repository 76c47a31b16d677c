// The directives that state a program's structure where it is written: data
// sections whose cells are declared one after another (with unions for cells
// shared on purpose), repetitions of a body, and assertions checked once every
// symbol has its value.
#include "AsmTestSupport.h"

using kv9asm::AssemblyResult;

namespace {

struct Good
{
    const char* source;
    const char* symbols; // "NAME=VALUE ..." that the source must define
};

struct Bad
{
    const char* source;
    int line;            // line of the first error
    const char* message; // part of its text
};

void ExpectSymbols(const AssemblyResult& r, const char* source, const char* symbols)
{
    for (const QString& pair : QString::fromLatin1(symbols).split(QLatin1Char(' '))) {
        const QStringList nv = pair.split(QLatin1Char('='));
        ASSERT_EQ(nv.size(), 2) << pair;
        ASSERT_TRUE(r.symbols.contains(nv[0])) << source << ": " << nv[0];
        EXPECT_EQ(r.symbols.value(nv[0]), nv[1].toLongLong(nullptr, 0)) << source << ": " << nv[0];
    }
}

void ExpectFirstError(const Bad& c)
{
    const AssemblyResult r = kv9asm::AssembleSource(QString::fromUtf8(c.source));
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_TRUE(r.words.empty()) << c.source;
    ASSERT_FALSE(r.errors.isEmpty()) << c.source;
    EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: ").arg(c.line)))
        << c.source << " -> " << r.errors[0];
    EXPECT_TRUE(r.errors[0].contains(QString::fromUtf8(c.message)))
        << c.source << " -> " << r.errors[0];
}

} // namespace

TEST(AsmStructure, DataSectionsDeclareCellsOneAfterAnother)
{
    const Good cases[] = {
        // Labels name successive cells; a label alone names the next one.
        {".data v, 0x40, 0x5F\nA0: .ds 1\nB0: .ds 10\nC0:\nD0: .ds 2\n.ends",
         "A0=0x40 B0=0x41 C0=0x4B D0=0x4B"},
        // Counts may use constants above; .ds 0 only names the place.
        {"N = 4\n.data v, 0x44, 0x4F\nX0: .ds N * 2\nE0: .ds 0\nY0: .ds 1\n.ends",
         "X0=0x44 E0=0x4C Y0=0x4C"},
        // A section reopened goes on where its last .ds stopped; code between is placed as
        // usual and its labels are program addresses.
        {".data v, 0x40, 0x4F\nP: .ds 3\n.ends\n.org 0x20\ncode: NOP\n.data v\nQ: .ds 1\n.ends\n"
         "after: NOP",
         "P=0x40 Q=0x43 code=0x20 after=0x21"},
        // Banked RAM needs its bank; the same cells of other banks are other cells.
        {".data b0, 0x80, 0xFF, 0\nS0: .ds 4\n.ends\n.data b3, 0x80, 0xFF, 3\nT3: .ds 128\n.ends",
         "S0=0x80 T3=0x80"},
        // A section over several banks claims its cells in each.
        {".data st, 0x80, 0xFF, 6, 16\nSLOT: .ds 16\n.ends\n.data h, 0x80, 0xFF, 22\nH: .ds 1\n"
         ".ends",
         "SLOT=0x80 H=0x80"},
        // The alternatives of a union start at the same cell; the union is as long as its
        // longest alternative.
        {".data v, 0x40, 0x4F\n.union\nW: .ds 2\n.alt\nL1: .ds 1\nL2: .ds 2\n.alt\nL3: .ds 1\n"
         ".endu\nNEXT: .ds 1\n.ends",
         "W=0x40 L1=0x40 L2=0x41 L3=0x40 NEXT=0x43"},
        // Unions nest: the inner alternatives share cells of an outer one.
        {".data v, 0x40, 0x4F\n.union\nO1: .ds 4\n.alt\n.union\nI1: .ds 1\n.alt\nI2: .ds 3\n"
         ".endu\nI3: .ds 2\n.endu\nZZ: .ds 1\n.ends",
         "O1=0x40 I1=0x40 I2=0x40 I3=0x43 ZZ=0x45"},
        // A section fills its range exactly.
        {".data v, 0x7C, 0x7F\nF: .ds 4\n.ends", "F=0x7C"},
        // Constants and assertions may stand in a section.
        {".data v, 0x40, 0x4F\nK: .ds 2\nK_HI = K + 1\n.assert K_HI == 0x41, \"k\"\n.ends",
         "K_HI=0x41"},
    };
    for (const Good& c : cases) {
        const AssemblyResult r = AssembleOk(QString::fromLatin1(c.source));
        ExpectSymbols(r, c.source, c.symbols);
    }
}

TEST(AsmStructure, TheResultListsTheDataSections)
{
    const AssemblyResult r = AssembleOk(QStringLiteral(".data c, 0x40, 0x5F\nX: .ds 3\n.ends\n"
                                                       ".data stack, 0x90, 0xFF, 6, 16\n.ends\n"));
    ASSERT_EQ(r.sections.size(), 2u);
    EXPECT_EQ(r.sections[0].name, QStringLiteral("c"));
    EXPECT_EQ(r.sections[0].bank, -1);
    EXPECT_EQ(r.sections[0].first, 0x40);
    EXPECT_EQ(r.sections[0].last, 0x5F);
    EXPECT_EQ(r.sections[0].next, 0x43);
    EXPECT_EQ(r.sections[1].bank, 6);
    EXPECT_EQ(r.sections[1].banks, 16);
    EXPECT_EQ(r.sections[1].next, 0x90);
    EXPECT_TRUE(r.words.empty()) << "a data section places no words";
    EXPECT_TRUE(r.listing.contains(QStringLiteral("00040                      2  X: .ds 3")))
        << r.listing;
}

TEST(AsmStructure, DataSectionFaults)
{
    const Bad cases[] = {
        // Two declarations of one cell, outside a union.
        {".data a, 0x40, 0x4F\nX: .ds 4\n.ends\n.data b, 0x43, 0x4F\nY: .ds 1\n.ends", 5,
         "common cell 0x43 is already declared by X at <inline>:2"},
        {".data a, 0x80, 0xFF, 2\nX: .ds 1\n.ends\n.data b, 0x80, 0x8F, 1, 2\nY: .ds 1\n.ends", 5,
         "cell 0x80 of bank 2 is already declared by X"},
        // A union does not excuse a cell that a declaration outside it holds too.
        {".data a, 0x40, 0x4F\n.union\nX: .ds 2\n.alt\nY: .ds 1\n.endu\n.ends\n"
         ".data b, 0x41, 0x4F\nZQ: .ds 1\n.ends",
         9, "common cell 0x41 is already declared by X"},
        {".data a, 0x40, 0x4F\nX: .ds 2\n.ends\n.data b, 0x40, 0x4F\n.union\nY: .ds 1\n.alt\n"
         "Z: .ds 1\n.endu\n.ends",
         6, "already declared by X"},
        {".data v, 0x40, 0x43\nX: .ds 3\nY: .ds 2\n.ends", 3,
         "2 cell(s) at 0x43 do not fit in data section v, which ends at 0x43"},
        {".data v, 0x40, 0x4F\nX: .ds -1\n.ends", 2, "-1 cell(s)"},
        {".data v, 0x40, 0x4F\nX: .ds N\n.ends\nN = 2", 2,
         "the count of .ds needs a value known at this point"},
        {".data v, 0x40, 0x4F\nX: .ds\n.ends", 2, "expected .ds COUNT"},
        {".data v, 0x40, 0x4F\nNOP\n.ends", 2,
         "an instruction cannot stand in data section v (close it with .ends)"},
        {".data v, 0x40, 0x4F\n.dw 1\n.ends", 2, ".dw cannot stand in data section v"},
        {".data v, 0x40, 0x4F\n.org 5\n.ends", 2, ".org cannot stand in data section v"},
        {".data v, 0x40, 0x4F\nX: .ds 1", 1, "data section v has no .ends"},
        {".data v, 0x40, 0x4F\n.data w, 0x50, 0x5F\n.ends", 2,
         "data section v is still open (is an .ends missing?)"},
        {".data v, 0x40, 0x4F\n.ends\n.data v, 0x40, 0x4F\n.ends", 3,
         "data section v is already declared at <inline>:1 (reopen it with .data v)"},
        {".data w\n.ends", 1, "data section w is not declared above"},
        {".data v, 0x40\n.ends", 1, "expected .data NAME, FIRST, LAST [, BANK [, BANKS]]"},
        {".data 5v, 0x40, 0x4F\n.ends", 1, "'5v' is not a name for a data section"},
        {".data v, 0x80, 0x8F\n.ends", 1,
         "data section v lies in banked RAM (0x80..0xFF): give its bank"},
        {".data v, 0x30, 0x4F\n.ends", 1,
         "data section v: 0x30..0x4F is not a range of common RAM (0x40..0x7F)"},
        {".data v, 0x70, 0x80\n.ends", 1, "is not a range of common RAM"},
        {".data v, 0x4F, 0x40\n.ends", 1, "is not a range of common RAM"},
        {".data v, 0x40, 0x7F, 0\n.ends", 1, "0x40..0x7F is not a range of a bank's RAM"},
        {".data v, 0x80, 0xFF, 250, 7\n.ends", 1, "banks 250..256 are outside 0..255"},
        {".data v, 0x80, 0xFF, 1, 0\n.ends", 1, "banks 1..0 are outside"},
        {".data v, 0x40, LAST\n.ends\nLAST = 0x4F", 1,
         "the last cell of .data needs a value known at this point"},
        {".ds 1", 1, ".ds stands outside a data section (open one with .data)"},
        {".ends", 1, ".ends stands outside a data section"},
        {".union", 1, ".union stands outside a data section"},
        {".data v, 0x40, 0x4F\n.alt\n.ends", 2, ".alt without .union"},
        {".data v, 0x40, 0x4F\n.endu\n.ends", 2, ".endu without .union"},
        {".data v, 0x40, 0x4F\n.union 1\n.endu\n.ends", 2, ".union takes no operands"},
        {".data v, 0x40, 0x4F\n.union\nX: .ds 1\n.ends", 2, ".union has no .endu"},
        {".data v, 0x40, 0x4F\nX: .ds 1\n.ends\nX: NOP", 4, "symbol 'X' is already defined"},
    };
    for (const Bad& c : cases)
        ExpectFirstError(c);
}

TEST(AsmStructure, RepetitionsRepeatTheirBody)
{
    struct Case
    {
        const char* source;
        std::vector<uint16_t> words;
    };
    const Case cases[] = {
        {".rept 3\nNOP\n.endr", {0x0000, 0x0000, 0x0000}},
        {".rept 0\nNOP\n.endr\nRET", {0x2BFE}},
        // The counter counts from 0 and stands where a name may.
        {".rept 3, k\nMOV A,#k * 2\n.endr", {0x4E00, 0x4E02, 0x4E04}},
        {".rept 2, i\n.rept 2, j\nMOV A,#i * 16 + j\n.endr\n.endr",
         {0x4E00, 0x4E01, 0x4E10, 0x4E11}},
        // The count may use constants above and predefined names.
        {"N = 1 + 1\n.rept N * 2 - 3\nNOP\n.endr", {0x0000}},
        {".rept STATUS - 13, k\nCLR 0x40 + k\n.endr", {0x2440, 0x2441}},
        // Local labels are apart in each repetition.
        {".rept 2\n@l: DJNZ 0x40,@l\n.endr", {0x5140, 0x0000, 0x5140, 0x0002}},
        // Inside a macro, with its parameter as the count.
        {".macro CLRN dst, n\n.rept n, k\nCLR dst + k\n.endr\n.endm\nCLRN 0x50, 3",
         {0x2450, 0x2451, 0x2452}},
        // A data section declared by repetition.
        {".data v, 0x40, 0x4F\n.rept 3\n.ds 2\n.endr\nX: .ds 1\n.ends\nMOV A,#X", {0x4E46}},
    };
    for (const Case& c : cases) {
        const AssemblyResult r = AssembleOk(QString::fromLatin1(c.source));
        EXPECT_EQ(r.words, c.words) << c.source;
    }
    // Repeated lines are listed after the body, with a '+' after their line number.
    const AssemblyResult r = AssembleOk(QStringLiteral(".rept 2, k\nMOV A,#k\n.endr"));
    EXPECT_TRUE(r.listing.contains(QStringLiteral("00001  4E01                2+ MOV A,#1")))
        << r.listing;
}

TEST(AsmStructure, RepetitionFaults)
{
    const Bad cases[] = {
        {".rept 2\nNOP\n", 1, ".rept has no .endr"},
        {".rept 2\n.rept 3\nNOP\n.endr\n", 1, ".rept has no .endr"},
        {".endr", 1, ".endr without .rept"},
        {".rept N\nNOP\n.endr\nN = 2", 1,
         "the count of .rept must be a constant: 'N' is not a constant defined above it"},
        {"l: NOP\n.rept l\nNOP\n.endr", 2, "'l' is not a constant defined above it"},
        {"K = l\nl: NOP\n.rept K\nNOP\n.endr", 3, "'K' is not a constant"},
        {".rept $\nNOP\n.endr", 1, "must be a constant, not depend on $"},
        {".rept -1\nNOP\n.endr", 1, ".rept count -1 is outside 0..1000000"},
        {".rept 1000001\n.endr", 1, "outside 0..1000000"},
        {".rept\n.endr", 1, "expected .rept COUNT [, COUNTER]"},
        {".rept 2, 3x\n.endr", 1, "the counter of .rept, '3x', is not a name"},
        {".rept 2, a\n.endr", 1, "is not a name"},
        {".rept 1/0\n.endr", 1, "division by zero"},
        {".rept 2\nl: NOP\n.endr", 2, "symbol 'l' is already defined at <inline>:2"},
        {".rept 2\nNOP\nl: .endr", 3, "a label cannot stand on an .endr line"},
        // A .rept that a macro body opens must close in it.
        {".macro M\n.rept 2\n.endm\nM\nNOP\n.endr", 2, ".rept has no .endr"},
        // Errors in a repetition name it.
        {".rept 3, k\nBSET 0x40, k + 6\n.endr", 2,
         "bit number 8 is outside 0..7 (in repetition 3 of .rept at <inline>:1)"},
        // Nested repetitions without a body are bounded in all.
        {".rept 1000000\n.rept 1000000\n.endr\n.endr", 2,
         "more than 1000000 repetitions of .rept bodies; stopping here"},
    };
    for (const Bad& c : cases)
        ExpectFirstError(c);
}

TEST(AsmStructure, AssertionsSeeEverySymbol)
{
    // A true assertion places nothing; later labels and constants have their values.
    const AssemblyResult r = AssembleOk(
        QStringLiteral(".assert end - table == 2, \"the table has two words\"\n"
                       ".assert COUNT <= 3 && COUNT > 0, \"count, checked\"\n"
                       "table: .dw 1, 2\nend:\nCOUNT = 2\n.assert $ == 2, \"$ is here\""));
    EXPECT_EQ(r.words, (std::vector<uint16_t>{1, 2}));

    const Bad cases[] = {
        {"NOP\n.assert n == 2, \"two entries\"\nn = 3", 2, "two entries (.assert n == 2 is false)"},
        {".assert later - 1, \"not yet ⌟\"\nlater = 1", 1, "not yet ⌟ (.assert later - 1 is"},
        {".assert \"x\"", 1, "expected .assert EXPRESSION, \"message\""},
        {".assert 1", 1, "expected .assert EXPRESSION, \"message\""},
        {".assert 1, 2", 1, "expected .assert EXPRESSION, \"message\""},
        {".assert 1, \"a\" \"b\"", 1, "expected a string in double quotes"},
        {".assert 1, \"\\q\"", 1, "unknown escape"},
        {".assert nowhere, \"m\"", 1, "undefined symbol 'nowhere'"},
        {".assert 1/0, \"m\"", 1, "division by zero"},
        {".macro CHECK v\n.assert v, \"checked\"\n.endm\nCHECK 0", 2,
         "checked (.assert 0 is false) (in macro CHECK called at <inline>:4)"},
    };
    for (const Bad& c : cases)
        ExpectFirstError(c);
}
