#include "HostClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace HostClock {

namespace detail {

std::atomic<bool> virtualClock{false};
std::atomic<int64_t> virtualNow{1};

} // namespace detail

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

using detail::virtualClock;
using detail::virtualNow;

} // namespace

int64_t Counter()
{
    if (virtualClock.load(std::memory_order_relaxed))
        return virtualNow.load(std::memory_order_relaxed);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t Frequency()
{
    return kNanosecondsPerSecond;
}

void SleepMs(int ms)
{
    if (ms <= 0)
        return;
    if (virtualClock.load(std::memory_order_relaxed)) {
        AdvanceVirtual(int64_t(ms) * 1000000);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseHostClock()
{
    virtualClock.store(false, std::memory_order_relaxed);
}

void UseVirtualClock(int64_t start)
{
    virtualNow.store(start, std::memory_order_relaxed);
    virtualClock.store(true, std::memory_order_relaxed);
}

void AdvanceVirtual(int64_t ns)
{
    if (ns > 0)
        virtualNow.fetch_add(ns, std::memory_order_relaxed);
}

bool IsVirtual()
{
    return virtualClock.load(std::memory_order_relaxed);
}

} // namespace HostClock
