/*
 * Spaces the calls of one drawing callback by a minimum interval. Request draws at once or leaves
 * a single drawing pending; Play, run by the timer or the owner, finishes it. Both go through
 * Draw, which alone moves lastDraw.
 */
#include "FrameLimiter.h"

#include "HostClock.h"

#include <QAbstractEventDispatcher>

namespace {
constexpr int64_t kNsPerMs = 1000000;

int64_t Nanoseconds(int64_t counts)
{
    const int64_t frequency = HostClock::Frequency();
    // A count at 1 GHz is already in nanoseconds and stays exact; others go through double, where
    // the product cannot overflow int64_t.
    return frequency == 1000000000 ? counts : int64_t(double(counts) * 1e9 / double(frequency));
}
} // namespace

FrameLimiter::FrameLimiter(std::function<void()> drawFrame, int intervalMs)
    : draw(std::move(drawFrame)), intervalNs(intervalMs * kNsPerMs)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { Play(); });
}

void FrameLimiter::Request()
{
    const int64_t now = Nanoseconds(HostClock::Counter());
    if (!drawn || now - lastDraw >= intervalNs) {
        Draw(now);
        return;
    }
    if (pending)
        return;
    pending = true;
    // Timed only where a timer can fire: on the host's clock, on a thread
    // with an event loop.
    if (HostClock::IsVirtual() || !QAbstractEventDispatcher::instance())
        return;
    const int64_t remainingNs = lastDraw + intervalNs - now;
    // Rounds up so the timer is not set short: 16.2 ms left starts it for 17.
    timer.start(int((remainingNs + kNsPerMs - 1) / kNsPerMs));
}

void FrameLimiter::Play()
{
    if (!pending)
        return;
    const int64_t now = Nanoseconds(HostClock::Counter());
    if (now - lastDraw < intervalNs) {
        // Early (a timer rounds to whole milliseconds): the rest of the wait.
        if (!HostClock::IsVirtual() && QAbstractEventDispatcher::instance())
            timer.start(int((lastDraw + intervalNs - now + kNsPerMs - 1) / kNsPerMs));
        return;
    }
    Draw(now);
}

void FrameLimiter::Draw(int64_t now)
{
    // The state is settled before the callback, so a Request made inside it is measured from this
    // drawing.
    pending = false;
    timer.stop();
    lastDraw = now;
    drawn = true;
    ++drawings;
    draw();
}
