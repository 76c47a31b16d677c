// Disassembling an image and assembling the text again gives the image back,
// bit for bit, over the whole word space and at the address boundaries where
// jump targets change their meaning.
#include "AsmTestSupport.h"
#include "Disassembler.h"
#include "Krt2480Isa.h"

namespace {

// A second word for first word w: varied, so that targets cover the whole half or page.
uint16_t SecondWord(uint32_t w)
{
    return uint16_t(w * 40503u + 12345u);
}

// Every first word 0x0000..0xFFFF, each two-word instruction followed by a second word.
std::vector<uint16_t> AllFirstWords()
{
    std::vector<uint16_t> program;
    for (uint32_t w = 0; w < 0x10000; ++w) {
        program.push_back(uint16_t(w));
        const krt2480::Op op = krt2480::Classify(uint16_t(w));
        if (op != krt2480::Op::Unknown && krt2480::Info(op).words == 2)
            program.push_back(SecondWord(w));
    }
    return program;
}

// The source that the disassembly's text column makes, starting with .org of its first address.
QString ReassemblySource(const std::vector<uint16_t>& image, uint32_t from)
{
    QString source = QStringLiteral(".org 0x%1\n").arg(from, 0, 16);
    for (const kv9asm::DisassembledLine& line : kv9asm::DisassembleImage(image, from)) {
        const QString formatted = kv9asm::FormatLine(line);
        source += formatted.mid(kv9asm::kTextColumn);
        source += QLatin1Char('\n');
    }
    return source;
}

void ExpectRoundTrip(const std::vector<uint16_t>& image, uint32_t from)
{
    const kv9asm::AssemblyResult r =
        kv9asm::AssembleSource(ReassemblySource(image, from), QStringLiteral("<disassembly>"));
    ASSERT_TRUE(r.ok) << r.errors.mid(0, 10).join(QLatin1Char('\n'));
    ASSERT_EQ(r.words.size(), image.size());
    for (size_t a = from; a < image.size(); ++a)
        ASSERT_EQ(r.words[a], image[a]) << std::hex << "address 0x" << a;
}

} // namespace

TEST(AsmRoundTrip, EveryFirstWordReassemblesAtSeveralBases)
{
    // The bases put the 72K-word stream across the 64K half at 0x10000, across page limits,
    // and past 0x1FFFF where the 17-bit program counter wraps.
    const std::vector<uint16_t> program = AllFirstWords();
    for (uint32_t base : {0x00000u, 0x0A001u, 0x1C000u}) {
        std::vector<uint16_t> image(base, 0);
        image.insert(image.end(), program.begin(), program.end());
        ExpectRoundTrip(image, base);
    }
}

TEST(AsmRoundTrip, JumpsReassembleAtHalfAndPageBoundaries)
{
    // One word of each jump class; the second words reach both ends of their half.
    const uint16_t jumps[] = {0x0020, 0x002F, 0x0031, 0x4700, 0x48FF, 0x4955, 0x5010,
                              0x5110, 0x5510, 0x5610, 0x5710, 0x5F10, 0x6710, 0xC000,
                              0xDFFF, 0xE000, 0xFFFF, 0x3000, 0x3FFF};
    const uint32_t addresses[] = {0x00000, 0x01FFE, 0x01FFF, 0x02000, 0x0FFFD, 0x0FFFE,
                                  0x0FFFF, 0x10000, 0x1FFFE, 0x1FFFF, 0x20000, 0x3FFFE};
    for (uint32_t addr : addresses) {
        for (uint16_t w : jumps) {
            for (uint16_t w2 : {0x0000, 0xFFFF, 0x1FFF, 0x8000}) {
                std::vector<uint16_t> image(addr, 0);
                image.push_back(w);
                image.push_back(w2);
                SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << w << " second 0x" << w2
                                                << " at 0x" << addr);
                ExpectRoundTrip(image, addr);
            }
        }
    }
}

TEST(AsmRoundTrip, ImageEndingInsideATwoWordInstructionKeepsItsLastWord)
{
    const std::vector<uint16_t> image = {0x0000, 0x4905};
    const auto lines = kv9asm::DisassembleImage(image);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(kv9asm::FormatLine(lines[1]), QStringLiteral("00001: 4905       .dw 0x4905"));
    ExpectRoundTrip(image, 0);
}

TEST(AsmRoundTrip, LinesHaveAddressWordsAndText)
{
    const std::vector<uint16_t> image = {0x4E05, 0x5140, 0x0000, 0x0003};
    const auto lines = kv9asm::DisassembleImage(image, 1, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(kv9asm::FormatLine(lines[0]), QStringLiteral("00001: 5140 0000  DJNZ 0x40,0x00000"));
    EXPECT_EQ(kv9asm::FormatLine(lines[1]), QStringLiteral("00003: 0003       .dw 0x0003"));
}
