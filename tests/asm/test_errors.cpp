// Faults in the source: each is reported with its file and line, none is
// silently truncated, and a faulty source gives no image.
#include "AsmTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kv9asm::AssemblyResult;

namespace {

// One faulty source and the first error it must give. Lines count from 1 within the source string,
// so a leading "\n" shifts the fault down by one. The message is matched as a substring, so a row
// can give just the telling part.
struct Case
{
    const char* source;
    int line;            // line of the first error
    const char* message; // part of its text
};

// Checks what the tables share, that a faulty source is not ok and leaves no words, and hands the
// result back so the caller can look at the errors. The checks are EXPECT because gtest's ASSERT
// macros return without a value and so cannot be used in a function that returns one.
AssemblyResult AssembleBad(const QString& source)
{
    AssemblyResult r = kv9asm::AssembleSource(source);
    EXPECT_FALSE(r.ok) << source;
    EXPECT_TRUE(r.words.empty()) << source;
    return r;
}

} // namespace

// Two-word conditional jumps are judged by the address after them: JEQ at 0xFFFE is followed by
// 0x10000, so target 0 is refused, while DJNZ at 0xFFFD is followed by 0xFFFF and still belongs to
// the lower half. JMP is judged by its own address: at 0x1FFF it keeps the page 0x00000..0x01FFF,
// although the next word lies in another page.
TEST(AsmErrors, OperandsOutsideTheirFieldsAreErrors)
{
    // Many values sit one step past a limit, to catch an off-by-one in the range check. Immediates
    // take signed and unsigned bytes alike, so both ends are tried: -129 is just below -128 and
    // 256 just above 255.
    const Case cases[] = {
        {"CLR 0x100", 1, "data address 0x100 is outside 0x00..0xFF"},
        {"CLR -1", 1, "data address -1 is outside"},
        {"MOV A,#256", 1, "immediate 256 is outside -128..255"},
        {"MOV A,#-129", 1, "immediate -129 is outside"},
        {"BSET 0x10,8", 1, "bit number 8 is outside 0..7"},
        {"JBC 0x10,-1,0", 1, "bit number -1"},
        {"MOV.TR 0x20,0x40", 1, "short address 0x20 is outside 0x00..0x1F"},
        {"MOV.RT 0x40,0x20", 1, "short address 0x20"},
        {"MOV 0x40,0x50", 1, "needs one address below 0x20"},
        {"MOV 0x40,0x100", 1, "data address 0x100"},
        {"TCALL 0x1000", 1, "TCALL target 0x1000 is outside 0x000..0xFFF"},
        {"\n.org 0x1FFF\nJMP 0x2000", 3, "JMP target 0x02000 is outside 0x00000..0x01FFF"},
        {".org 0x2000\nCALL 0x1FFF", 2, "CALL target 0x01FFF is outside 0x02000..0x03FFF"},
        {".org 0xFFFE\nJEQ A,#1,0", 2, "outside 0x10000..0x1FFFF, the 64K-word half"},
        {".org 0xFFFD\nDJNZ 0x40,0x10000", 2, "outside 0x00000..0x0FFFF"},
        {"JGE A,0x40,0x20000", 1, "jump target 0x20000"},
        {"LJMP 0x100000", 1, "LJMP target 0x100000 is outside 0x00000..0xFFFFF"},
        {"LCALL -1", 1, "LCALL target -1"},
        {".dw 0x10000", 1, "value 0x10000 does not fit in a word"},
        {".db 256", 1, "value 0x100 does not fit in a byte"},
        {".fill 1, -0x8001", 1, "does not fit in a word"},
    };
    for (const Case& c : cases) {
        const AssemblyResult r = AssembleBad(QLatin1String(c.source));
        // Must be fatal, since errors[0] on an empty list is out of range. It also ends the whole
        // test, so the rows after a failing one are not run.
        ASSERT_FALSE(r.errors.isEmpty()) << c.source;
        // "<inline>" is the file name reported when AssembleSource is given none. Only the first
        // error is compared, so a source may give further ones.
        EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: ").arg(c.line)))
            << c.source << " -> " << r.errors[0];
        EXPECT_TRUE(r.errors[0].contains(QLatin1String(c.message)))
            << c.source << " -> " << r.errors[0];
    }
}

// Names are compared without regard to case, so "X" clashes with "x", and the fault is put on the
// second definition while the text points at the first.
TEST(AsmErrors, SymbolAndPlacementFaults)
{
    const Case cases[] = {
        {"JMP nowhere", 1, "undefined symbol 'nowhere'"},
        {"x: NOP\nX: NOP", 2, "symbol 'X' is already defined at <inline>:1"},
        {"K = 1\n.equ K, 2", 2, "already defined"},
        {"STATUS = 3", 1, "'STATUS' is a predefined register or bit name"},
        {"z: NOP", 1, "'z' is a predefined"},
        {"A: NOP", 1, "A is the accumulator keyword"},
        {"MOV A,#A", 1, "A is the accumulator keyword, not a value"},
        {"@x: NOP", 1, "local label @x is defined outside a macro"},
        {"P = Q\nQ = P", 1, "circular definition"},
        {"P = UNKNOWN + 1", 1, "undefined symbol 'UNKNOWN'"},
        {"X = 1/0", 1, "division by zero"},
        {"X = 1 << 64", 1, "shift count 64"},
        {".org later\nlater:", 1, ".org needs a value known at this point"},
        {"NOP\nNOP\n.org 1\nRET", 4, "word 0x00001 is already placed by <inline>:2"},
        {".reserve 12, 8\n.org 19\nNOP", 3,
         "word 0x00013 lies in the words 0x0000C..0x00013 "
         "reserved at <inline>:1"},
        {".org 12\n.dw 1\n.reserve 12, 8", 2, "reserved at <inline>:3"},
        {".org 0x40000", 1, "outside program memory"},
        {".org 0x3FFFF\nLJMP 0", 2, "do not fit: program memory ends at 0x3FFFF"},
    };
    for (const Case& c : cases) {
        const AssemblyResult r = AssembleBad(QLatin1String(c.source));
        ASSERT_FALSE(r.errors.isEmpty()) << c.source;
        EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: ").arg(c.line)))
            << c.source << " -> " << r.errors[0];
        EXPECT_TRUE(r.errors[0].contains(QLatin1String(c.message)))
            << c.source << " -> " << r.errors[0];
    }
}

TEST(AsmErrors, SyntaxFaults)
{
    const Case cases[] = {
        {"FOO 1", 1, "unknown instruction 'FOO'"},
        {".bogus", 1, "unknown directive '.bogus'"},
        {"MOV A", 1, "MOV does not take 'A'; its forms are: MOV A,r | MOV r,A"},
        {"NOP 1", 1, "NOP does not take '1'"},
        {"TBLRD 0x40,*", 1, "TBLRD does not take"},
        {"MOV 0x0B,#5", 1, "its forms are"},
        {"CLR (1", 1, "missing ')'"},
        {"CLR 1 2", 1, "unexpected '2'"},
        {"CLR 0x", 1, "malformed number '0x'"},
        {"CLR 12ab", 1, "malformed number '12ab'"},
        {"CLR 'ab'", 1, "character literal"},
        {".ascii 5", 1, ".ascii takes strings"},
        {".ascii \"\\q\"", 1, "unknown escape"},
        {".db \"\xc4\x80\"", 1, "does not fit in a byte"},
        {".equ 5, 5", 1, "'5' is not a name"},
        {".dw 1,,2", 1, "expected .dw"},
        {".align 0", 1, ".align 0 is outside"},
        {".fill -1", 1, ".fill count -1"},
        {"%", 1, "unexpected '%' at the start"},
        {".macro M x\nNOP\n", 1, ".macro M has no .endm"},
        {".endm", 1, ".endm without .macro"},
        {".macro NOP\n.endm", 1, "'NOP' is an instruction"},
        {".macro M p\n.endm\nM", 3, "macro M takes 1 argument(s), got 0"},
        {".macro M\nN\n.endm\n.macro N\nM\n.endm\nM", 5, "macro M calls itself"},
        {".macro M\n.macro N\n.endm", 2, "a macro cannot be defined inside .macro M"},
        {".macro M x, a\n.endm", 1, "A is the accumulator keyword and cannot name a macro"},
        {".macro M x, x\n.endm", 1, "macro parameter 'x' appears twice"},
        {".include nofile", 1, ".include needs a file name in double quotes"},
        {".include \"/nonexistent/file.asm\"", 1, "cannot read \"/nonexistent/file.asm\""},
    };
    for (const Case& c : cases) {
        // Decoding as UTF-8 matters for the .db row: the bytes C4 80 become the one character
        // U+0100, which is too large for a byte. Read as Latin-1 they would be two characters,
        // 0xC4 and 0x80, which both fit.
        const AssemblyResult r = AssembleBad(QString::fromUtf8(c.source));
        ASSERT_FALSE(r.errors.isEmpty()) << c.source;
        EXPECT_TRUE(r.errors[0].startsWith(QStringLiteral("<inline>:%1: error: ").arg(c.line)))
            << c.source << " -> " << r.errors[0];
        EXPECT_TRUE(r.errors[0].contains(QString::fromUtf8(c.message)))
            << c.source << " -> " << r.errors[0];
    }
}

TEST(AsmErrors, EveryErrorIsReportedInSourceOrder)
{
    const AssemblyResult r = AssembleBad(QStringLiteral("CLR 0x100\n"
                                                        "NOP\n"
                                                        "JMP missing\n"
                                                        "BSET 0x10,9\n"
                                                        "MOV A,#300\n"));
    ASSERT_EQ(r.errors.size(), 4) << r.errors.join(QLatin1Char('\n'));
    EXPECT_TRUE(r.errors[0].startsWith(QLatin1String("<inline>:1:")));
    EXPECT_TRUE(r.errors[1].startsWith(QLatin1String("<inline>:3:")));
    EXPECT_TRUE(r.errors[2].startsWith(QLatin1String("<inline>:4:")));
    EXPECT_TRUE(r.errors[3].startsWith(QLatin1String("<inline>:5:")));
}

TEST(AsmErrors, ErrorsInMacrosAndIncludesNameTheirOwnLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString main = dir.filePath(QStringLiteral("main.asm"));
    const QString inc = dir.filePath(QStringLiteral("inc.asm"));
    {
        // The inner scope destroys the QFile, which closes it and flushes its buffer, so the text
        // is on disk before AssembleFile reads it.
        QFile f(inc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NOP\n.macro SETBIT reg, bit\n  BSET reg, bit\n.endm\n");
    }
    {
        QFile f(main);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(".include \"inc.asm\"\nSETBIT 0x40, 1\nSETBIT 0x40, 9\n.include \"main.asm\"\n");
    }
    const AssemblyResult r = kv9asm::AssembleFile(main);
    EXPECT_FALSE(r.ok);
    // The self-include brings the same lines in again at each level, so the exact number of errors
    // is left open and just the first and last are checked.
    ASSERT_GE(r.errors.size(), 2) << r.errors.join(QLatin1Char('\n'));
    EXPECT_EQ(r.errors[0], inc +
                               QStringLiteral(":3: error: bit number 9 is outside 0..7 (in macro "
                                              "SETBIT called at ") +
                               main + QStringLiteral(":3)"));
    // main.asm including itself ends at the nesting limit instead of running away.
    EXPECT_TRUE(r.errors.last().contains(QLatin1String("nests deeper than 16 files")))
        << r.errors.last();
}

// The size check is on bytes while the program is counted in words: two NOPs need 4 bytes and do
// not fit in 2. An odd size is a fault of the options, so its message has a file name but no line
// number.
TEST(AsmErrors, ImageSizeMustHoldTheProgramAndBeEven)
{
    kv9asm::AssemblyOptions options;
    options.sizeBytes = 3;
    AssemblyResult r =
        kv9asm::AssembleSource(QStringLiteral("NOP"), QStringLiteral("p.asm"), options);
    EXPECT_FALSE(r.ok);
    // value(0) gives an empty string when the list is empty, so this comparison fails cleanly
    // without a size check first.
    EXPECT_EQ(
        r.errors.value(0),
        QStringLiteral("p.asm: error: the image size 3 is odd: program words take two bytes"));
    options.sizeBytes = 2;
    r = kv9asm::AssembleSource(QStringLiteral("NOP\nNOP"), QStringLiteral("p.asm"), options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.errors.value(0).contains(QLatin1String("needs 4 bytes"))) << r.errors.value(0);
}

TEST(AsmErrors, MacroExpansionIsBounded)
{
    // Each level calls the next twice: 2^20 expansions would follow without a bound.
    QString source;
    // Each macro calls one defined below it, which works because nothing is expanded until M0 is
    // called at the end. The second arg() fills both %2 markers, so M0 calls M1 twice, M1 calls M2
    // twice, and so on to M20.
    for (int i = 0; i < 20; ++i)
        source += QStringLiteral(".macro M%1\nM%2\nM%2\n.endm\n").arg(i).arg(i + 1);
    source += QStringLiteral(".macro M20\nNOP\n.endm\nM0\n");
    const AssemblyResult r = kv9asm::AssembleSource(source);
    EXPECT_FALSE(r.ok);
    // Exactly one error: passing the bound ends the expansion, and the calls still waiting do not
    // each report it again.
    ASSERT_EQ(r.errors.size(), 1) << r.errors.mid(0, 3).join(QLatin1Char('\n'));
    EXPECT_TRUE(r.errors[0].contains(QLatin1String("more than 100000 macro expansions")))
        << r.errors[0];
}
