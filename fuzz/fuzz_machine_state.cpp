// The machine state file's loader (machinestate::Load) on any bytes, and on
// a valid state with one change the input chooses. Any bytes are either
// refused, leaving the machine exactly as it was, or accepted, and then the
// machine runs a few thousand passes from the loaded state; a valid state
// with one byte changed, cut short or made longer is always refused.
#include "FuzzSupport.h"

#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>
#include <snapshot/MachineState.h>

#include <QCryptographicHash>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPasses = 3000;
constexpr int64_t kPassNs = 250;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A machine on a small program with a timer and a loop, run a while.
CEmuCpu& Emu()
{
    static std::unique_ptr<CEmuCpu> emu;
    if (!emu) {
        // MOV A,#8 / MOV T0CON,A / loop: INC FSR0 / JMP loop
        emu =
            std::make_unique<CEmuCpu>(QStringLiteral("fuzz.kxm"),
                                      QByteArrayLiteral("\x08\x4E\x25\x21\x01\x1D\x02\xC0"), true);
    }
    return *emu;
}

void RunPasses(CIce& ice)
{
    for (int k = 0; k < kPasses; ++k) {
        HostClock::AdvanceVirtual(kPassNs);
        if (ice.Pass() == 0)
            break;
    }
}

// Load must refuse `bytes` and leave the machine as it was.
void ExpectRefused(CIce& ice, const QByteArray& bytes)
{
    const QByteArray before = machinestate::Serialize(ice, {});
    machinestate::RunTotals totals{7, true};
    const machinestate::Result result = machinestate::Load(bytes, ice, &totals);
    Check(!result.ok() && !result.problem.isEmpty() && totals.passes == 7 && totals.halted);
    Check(machinestate::Serialize(ice, {}) == before);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    HostClock::UseVirtualClock(1000000);
    RunPasses(*Emu().Machine());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    CIce& ice = *Emu().Machine();
    const QByteArray input = kv9fuzz::Bytes(bytes, size);
    const QByteArray valid = machinestate::Serialize(ice, {123, false});

    // The input as a file.
    const QByteArray before = machinestate::Serialize(ice, {});
    machinestate::RunTotals totals{7, true};
    if (machinestate::Load(input, ice, &totals).ok()) {
        RunPasses(ice);
        Check(machinestate::Load(valid, ice, &totals).ok() && totals.passes == 123);
    } else {
        Check(machinestate::Serialize(ice, {}) == before && totals.passes == 7);
    }

    // The valid state with one change chosen by the input's first bytes,
    // with and without its checksum made right again.
    if (size >= 3) {
        const int at = (bytes[0] | bytes[1] << 8 | (bytes[2] & 0x7F) << 16) % valid.size();
        QByteArray changed = valid;
        changed[at] = char(changed[at] ^ (bytes[2] & 0x80 ? 0x80 : 0x01));
        ExpectRefused(ice, changed);
        ExpectRefused(ice, valid.left(at));
        ExpectRefused(ice, valid + input.left(1 + at % 8));
        QByteArray resealed = changed.left(changed.size() - machinestate::kHashBytes);
        resealed += QCryptographicHash::hash(resealed, QCryptographicHash::Sha256);
        const QByteArray kept = machinestate::Serialize(ice, {});
        if (machinestate::Load(resealed, ice, &totals).ok())
            RunPasses(ice); // a value still within its range
        else
            Check(machinestate::Serialize(ice, {}) == kept);
        Check(machinestate::Load(valid, ice, &totals).ok());
    }
    return 0;
}
