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
#pragma once

#include <atomic>
#include <cstdint>

namespace HostClock {

int64_t Counter();    // performance-counter reading (monotonic)
int64_t Frequency();  // counts per second
void SleepMs(int ms); // thread sleep; with the virtual clock, advances it by ms instead
void UseHostClock();  // default: steady_clock, frequency 1e9
void UseVirtualClock(int64_t start = 1); // counter = virtual nanoseconds, frequency 1e9
void AdvanceVirtual(int64_t ns);         // moves the virtual clock forward
bool IsVirtual();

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
