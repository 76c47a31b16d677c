// The disassembler on any image: every line formats, and the text column,
// after ".org 0", assembles back to exactly the image's words.
#include "Assembler.h"
#include "Disassembler.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> words(size / 2);
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = uint16_t(data[2 * k] | data[2 * k + 1] << 8);
    // A starting address in the image from the odd byte, if any.
    const uint32_t from = size % 2 && !words.empty() ? data[size - 1] % words.size() : 0;

    QString source = QStringLiteral(".org %1\n").arg(from);
    for (const kv9asm::DisassembledLine& line : kv9asm::DisassembleImage(words, from)) {
        if (kv9asm::FormatLine(line).size() < kv9asm::kTextColumn)
            std::abort();
        source += line.text + QLatin1Char('\n');
    }
    const kv9asm::AssemblyResult r = kv9asm::AssembleSource(source);
    const std::vector<uint16_t> expected(words.begin() + from, words.end());
    const std::vector<uint16_t> got =
        r.words.size() >= from ? std::vector<uint16_t>(r.words.begin() + from, r.words.end())
                               : std::vector<uint16_t>();
    if (!r.ok || got != expected) {
        std::fprintf(stderr, "the disassembly does not reassemble to the image:\n%s\n%s\n",
                     qUtf8Printable(source.left(4000)),
                     qUtf8Printable(r.errors.mid(0, 5).join(QLatin1Char('\n'))));
        std::abort();
    }
    return 0;
}
