// The machine's program-image download on any bytes: CEmuCpu takes the image
// as a caller would hand it over (DownLoadInfoToICE, CIce::DownLoadCode), then
// the machine runs a few thousand passes of whatever the image holds on the
// virtual clock, with one key pressed and released on the way, and is closed.
#include "FuzzSupport.h"

#include <CEmuCpu.h>
#include <CIce.h>
#include <HostClock.h>

#include <cstdlib>

namespace {

constexpr int kPasses = 4000;
constexpr int64_t kPassNs = 250;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    HostClock::UseVirtualClock(1000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CEmuCpu emu(QStringLiteral("fuzz.kxm"), kv9fuzz::Bytes(data, size), true);
    CIce* ice = emu.Machine();
    if (!ice || ice->IsRunning() != 1)
        std::abort(); // any image, even an empty one, is downloaded and started
    const int key = size ? 1 + data[0] % 50 : 1;
    for (int k = 0; k < kPasses; ++k) {
        if (k == kPasses / 4)
            emu.PressKey(key);
        if (k == kPasses / 2)
            emu.ReleaseKey(key);
        HostClock::AdvanceVirtual(kPassNs);
        if (ice->Pass() == 0)
            break; // halted on an unknown instruction
    }
    return 0;
}
