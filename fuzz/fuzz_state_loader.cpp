// The kept-memory file's validation (KeptMemory::Parse) on any bytes, and on
// files that are valid but for one change the input chooses. Any bytes are
// either refused as a whole, leaving the data untouched, or accepted with
// exactly the data memory they hold; a valid file with one byte changed, cut
// short or made longer is always refused.
#include "FuzzSupport.h"
#include "state/KeptMemory.h"

#include <cstdlib>

namespace {

const KeptMemory::ImageIdentity& Image()
{
    static const KeptMemory::ImageIdentity image =
        KeptMemory::ImageIdentity::Of(QByteArrayLiteral("\x20\x00\x00\x00\x03\x00"));
    return image;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Parse must refuse `bytes` and leave the data as it was.
void ExpectRefused(const QByteArray& bytes)
{
    QByteArray data = QByteArrayLiteral("untouched");
    const KeptMemory::Result result = KeptMemory::Parse(bytes, Image(), &data);
    Check(!result.ok() && !result.reason.isEmpty() && data == "untouched");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input = kv9fuzz::Bytes(bytes, size);

    // The input as a file.
    QByteArray data = QByteArrayLiteral("untouched");
    const KeptMemory::Result raw = KeptMemory::Parse(input, Image(), &data);
    if (raw.ok())
        Check(data.size() == KeptMemory::kDataBytes &&
              input == KeptMemory::Serialize(Image(), data));
    else
        Check(data == "untouched" && !raw.reason.isEmpty());

    // The input as the data memory of a valid file, which must read back.
    QByteArray memory = input.left(KeptMemory::kDataBytes);
    memory.append(QByteArray(KeptMemory::kDataBytes - memory.size(), '\0'));
    const QByteArray file = KeptMemory::Serialize(Image(), memory);
    Check(file.size() == KeptMemory::kFileBytes);
    QByteArray back;
    Check(KeptMemory::Parse(file, Image(), &back).ok() && back == memory);

    // That file with one change chosen by the input's first bytes.
    if (size >= 3) {
        const int at = (bytes[0] | bytes[1] << 8 | (bytes[2] & 0x7F) << 16) % file.size();
        QByteArray changed = file;
        changed[at] = char(changed[at] ^ (bytes[2] & 0x80 ? 0x80 : 0x01));
        ExpectRefused(changed);
        ExpectRefused(file.left(at));
        ExpectRefused(file + input.left(1 + at % 8));
        if (!(KeptMemory::ImageIdentity::Of(input) == Image()))
            ExpectRefused(KeptMemory::Serialize(KeptMemory::ImageIdentity::Of(input), memory));
    }
    return 0;
}
