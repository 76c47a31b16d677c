// The assembler on any bytes as the source file: it must end (within the
// bounds of one assembly), and a success must give an image that fits in
// program memory with a listing, a failure errors and no image.
#include "Assembler.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kv9asm::AssemblyResult r = kv9asm::AssembleUtf8(kv9fuzz::Bytes(data, size));
    if (r.ok != (r.errors.isEmpty() && r.unlisted == 0))
        std::abort(); // a failure reported as success, or the reverse
    if (!r.ok && !r.words.empty())
        std::abort(); // an image from a faulty source
    if (r.words.size() > size_t(kv9asm::kImageWords) || r.errors.size() > 100)
        std::abort();
    if (r.ok)
        (void)kv9asm::SymbolTableText(r.symbols), (void)kv9asm::ImageBytes(r.words);
    return 0;
}
