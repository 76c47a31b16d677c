#include "HostClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// The rests' lock and condition, and how many rests wait for the virtual
// clock (AdvanceVirtual looks at the count without the lock).
std::mutex restLock;
std::condition_variable restCondition;
std::atomic<int32_t> virtualRests{0};

// Lets every rest look at the clock again.
void NotifyRests()
{
    {
        std::lock_guard<std::mutex> hold(restLock);
    }
    restCondition.notify_all();
}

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
    virtualClock.store(false, std::memory_order_seq_cst);
    NotifyRests();
}

void UseVirtualClock(int64_t start)
{
    virtualNow.store(start, std::memory_order_seq_cst);
    virtualClock.store(true, std::memory_order_seq_cst);
    NotifyRests();
}

void AdvanceVirtual(int64_t ns)
{
    if (ns <= 0)
        return;
    // A rest counts itself before it reads the clock, and this reads the
    // count after moving the clock: one of the two sees the other.
    virtualNow.fetch_add(ns, std::memory_order_seq_cst);
    if (virtualRests.load(std::memory_order_seq_cst) != 0)
        NotifyRests();
}

bool IsVirtual()
{
    return virtualClock.load(std::memory_order_relaxed);
}

bool Rest::Until(int64_t deadline, bool (*keepResting)(void*), void* context)
{
    std::unique_lock<std::mutex> lock(restLock);
    const uint64_t seen = wakes;
    if (!keepResting(context))
        return false;
    const bool onVirtualClock = virtualClock.load(std::memory_order_seq_cst);
    while (wakes == seen && virtualClock.load(std::memory_order_seq_cst) == onVirtualClock) {
        if (onVirtualClock) {
            virtualRests.fetch_add(1, std::memory_order_seq_cst);
            const bool due = virtualNow.load(std::memory_order_seq_cst) >= deadline;
            if (!due)
                restCondition.wait(lock);
            virtualRests.fetch_sub(1, std::memory_order_seq_cst);
            if (due)
                break;
            continue;
        }
        const int64_t now = Counter();
        if (now >= deadline)
            break;
        if (deadline == kNoDeadline)
            restCondition.wait(lock);
        else
            restCondition.wait_until(
                lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
    }
    return true;
}

void Rest::Wake()
{
    {
        std::lock_guard<std::mutex> hold(restLock);
        ++wakes;
    }
    restCondition.notify_all();
}

} // namespace HostClock
