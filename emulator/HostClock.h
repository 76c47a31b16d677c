// The one process-wide source of host time.
//
// The machine paces its timers by a high-resolution monotonic counter and
// pauses its worker thread at SLEEP; both go through here so that tests and
// the headless runner can swap the host's clock for a virtual one and get
// deterministic runs. The state is a pair of relaxed atomics: the GUI thread
// and the worker thread may both call in, and no call allocates or locks.
//
// The CPU reads the counter frequency and the clock kind when it is
// constructed and again at every CCpu::Initialize (CCpu::RefreshHostClock does
// the same on demand), so switch the clock kind before one of those.
//
// A thread that has nothing to do until a moment of host time rests on a
// Rest: the machine's worker thread while the emulated CPU rests. With the
// virtual clock the moment is virtual time, which AdvanceVirtual brings.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace HostClock {

int64_t Counter();    // performance-counter reading (monotonic)
int64_t Frequency();  // counts per second
void SleepMs(int ms); // thread sleep; with the virtual clock, advances it by ms instead
void UseHostClock();  // default: steady_clock, frequency 1e9
void UseVirtualClock(int64_t start = 1); // counter = virtual nanoseconds, frequency 1e9
void AdvanceVirtual(int64_t ns);         // moves the virtual clock forward
bool IsVirtual();

// A rest of one thread until a counter reading, which any other thread can
// end early with Wake. All rests share one process-wide lock and condition;
// the condition a rest waits for (besides the time) is asked under that lock,
// so a Wake given after the state it looks at has changed is never lost.
class Rest
{
public:
    static constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

    // Asks keepResting(context) under the lock; if it holds, blocks until the
    // counter reads `deadline` or later, Wake is called, or the clock kind is
    // switched. Returns false at once, without blocking, when keepResting is
    // false. With the virtual clock nothing but AdvanceVirtual (or a Wake)
    // moves it on, however long that takes.
    bool Until(int64_t deadline, bool (*keepResting)(void* context), void* context);
    // Ends the rest under way, if any (any thread).
    void Wake();

private:
    uint64_t wakes = 0; // guarded by the rest lock
};

namespace detail {
extern std::atomic<bool> virtualClock;
extern std::atomic<int64_t> virtualNow;
} // namespace detail

// True when the virtual clock is in use and still reads `reading`: a reader
// that saw that value last knows, without a call, that no time has passed.
inline bool VirtualClockStillAt(int64_t reading)
{
    return detail::virtualNow.load(std::memory_order_relaxed) == reading &&
           detail::virtualClock.load(std::memory_order_relaxed);
}

} // namespace HostClock
