// The rest: while the CPU is idle or asleep and only host time can change
// what it does next, the drive steps up to the tick that may wake it are
// done at once or slept through (see "Rest" in CCpu.h).
#include "CCpu.h"

#include "HostClock.h"

#include <algorithm>
#include <limits>

namespace {

// a / b rounded up, for b > 0.
int64_t CeilDiv(int64_t a, int64_t b)
{
    return a > 0 ? (a + b - 1) / b : -(-a / b);
}

} // namespace

int64_t CCpu::TicksAtRest() const
{
    const int32_t state = GetRunState();
    if ((state != Idle && state != Sleeping) || cyclePhase != 1 || !IsKrt2480())
        return 0;
    // A timer start is still to be made: the next drive step makes it.
    if (registers.ChangedInputs() & WatchedInput::TimerStart)
        return 0;
    // The port lines, their pull-ups and wake-up enables, SCAN and MS1 stay
    // as they are: nothing writes them while the CPU and the keys rest.
    if (WakeupFromPorta())
        return 0;
    if (state == Sleeping)
        return kRestsForever;
    if (!systemClock.IsSettled() || tickReference == 0)
        return 0;
    if (!registers.GetT1WKEN())
        return kRestsForever;
    if (timer1.GetOverflow())
        return 0;
    if (!timer1.IsCounting())
        return kRestsForever;
    // The count reaches 0 in as many steps; the step after overflows.
    return timer1.GetCount();
}

int64_t CCpu::SkipRestingSteps(int64_t limit, int64_t stepNs)
{
    if (limit <= 0 || stepNs <= 0 || hostPaced || !HostClock::IsVirtual())
        return 0;
    // The virtual time of the steps stays far from the counter's end.
    limit = std::min(limit, std::numeric_limits<int64_t>::max() / 4 / stepNs);
    const int64_t ticks = TicksAtRest();
    if (ticks == 0)
        return 0;
    if (GetRunState() == Sleeping)
        return limit; // a sleeping pass does not even read the clock
    // Step k (1, 2, ...) reads now + k x stepNs. A tick comes at the first
    // reading at least tickThreshold after the reference, which then
    // becomes that reading.
    const int64_t now = HostClock::Counter();
    const int64_t first =
        std::max<int64_t>(1, CeilDiv(tickReference + tickThreshold - now, stepNs));
    const int64_t period = CeilDiv(tickThreshold, stepNs);
    int64_t steps = limit;
    if (ticks != kRestsForever)
        steps = std::min(steps, first + ticks * period - 1); // before tick ticks + 1
    if (steps <= 0)
        return 0;
    const int64_t tickCount = steps >= first ? 1 + (steps - first) / period : 0;
    if (tickCount > 0) {
        if (timer1.IsCounting())
            timer1.CountSteps(tickCount);
        tickReference = now + (first + (tickCount - 1) * period) * stepNs;
    }
    NoteRestReading(now + steps * stepNs); // as the last step's reading leaves them
    return steps;
}

bool CCpu::RestDeadline(int64_t& deadline, int64_t& ticks) const
{
    ticks = TicksAtRest();
    if (ticks == 0)
        return false;
    if (GetRunState() == Sleeping) {
        deadline = HostClock::Rest::kNoDeadline;
        return true;
    }
    if (!hostPaced) {
        // Every step reads the clock: the next step that finds it moved may
        // tick. Only the virtual clock stands still in between.
        if (!HostClock::IsVirtual() || !HostClock::VirtualClockStillAt(lastCounterReading))
            return false;
        deadline = lastCounterReading + 1;
        return true;
    }
    if (ticks == kRestsForever) {
        deadline = HostClock::Rest::kNoDeadline;
        return true;
    }
    // Tick j falls due at the reference + j x tickThreshold.
    const int64_t wakeDue = tickReference + (ticks + 1) * tickThreshold;
    deadline = wakeDue - restMargin;
    return deadline - HostClock::Counter() >= minRest;
}

void CCpu::CatchUpRest(int64_t ticks)
{
    if (!hostPaced || GetRunState() != Idle || tickReference == 0 || ticks <= 0)
        return;
    const int64_t now = HostClock::Counter();
    const int64_t due =
        now - tickReference >= tickThreshold ? (now - tickReference) / tickThreshold : 0;
    const int64_t done = std::min(due, ticks);
    if (done > 0) {
        if (timer1.IsCounting())
            timer1.CountSteps(done);
        tickReference += done * tickThreshold;
    }
    NoteRestReading(now); // a reading that found the remaining ticks not yet due
}

void CCpu::NoteRestReading(int64_t reading)
{
    lastCounterReading = reading;
    clockCheckCountdown = clockCheckInterval;
    clockCheckCycle = int32_t(uint32_t(totalCycles) + uint32_t(clockCheckInterval));
}
