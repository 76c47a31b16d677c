/*
 * Runs the clicks through one loop in which a single thing at a time is held, a key or a rest,
 * until the clock reaches releaseAt. Click and Rest append to the queue and call Play; the timer
 * calls it again at the deadline, and Play stops once the held entry is not yet due or nothing
 * waits. A rest is held under kRest, so keys and pauses share one deadline, and its end releases
 * no key.
 */
#include "ClickQueue.h"

#include "HostClock.h"

#include <QAbstractEventDispatcher>

namespace {
constexpr int64_t kNsPerMs = 1000000;
}

CClickQueue::CClickQueue(Player p, int holdMs, int upMs)
    : player(std::move(p)), holdNs(holdMs * kNsPerMs), upNs(upMs * kNsPerMs)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { Play(); });
}

CClickQueue::~CClickQueue() = default;

void CClickQueue::Click(int code)
{
    waiting.push_back(Entry{code, 0});
    Play();
}

void CClickQueue::Rest(int ms)
{
    if (ms <= 0)
        return;
    waiting.push_back(Entry{kRest, ms * kNsPerMs});
    Play();
}

void CClickQueue::Play()
{
    // A player's callback that clicks again only queues; the loop below
    // plays that click in its turn.
    if (playing)
        return;
    playing = true;
    bool drainedNow = false;
    for (;;) {
        if (held) {
            const int64_t now = HostClock::Counter();
            if (now - releaseAt < 0) {
                ArmTimer(now);
                break;
            }
            const int code = held;
            held = 0;
            if (code != kRest)
                Released(code, now);
            drainedNow = waiting.empty();
        }
        if (waiting.empty())
            break;
        const Entry next = waiting.front();
        waiting.pop_front();
        const int code = next.code;
        if (code == kRest) {
            held = kRest;
            releaseAt = HostClock::Counter() + next.restNs;
            drainedNow = false;
            continue;
        }
        if (!player.isHeld(code)) {
            lastReleased = 0;
            player.on(code);
            drainedNow = waiting.empty();
            continue;
        }
        // With upMs 15, a key released at 100 ms and clicked again at 105 ms goes back to the
        // front of the queue behind a rest that ends at 115 ms. lastReleased is cleared first, so
        // the entry is not tested again when it returns.
        if (code == lastReleased) {
            // The key again: up long enough first, as a rest in its turn.
            const int64_t upUntil = releasedAt + upNs;
            lastReleased = 0;
            if (HostClock::Counter() - upUntil < 0) {
                waiting.push_front(next);
                held = kRest;
                releaseAt = upUntil;
                drainedNow = false;
                continue;
            }
        }
        if (player.asleep()) {
            drainedNow = waiting.empty();
            continue;
        }
        lastReleased = 0;
        player.press(code);
        held = code;
        releaseAt = HostClock::Counter() + holdNs;
        drainedNow = false;
    }
    playing = false;
    // playing is already false here, so the callback may click again and have that click played at
    // once.
    if (drainedNow && !Pending() && drained)
        drained();
}

void CClickQueue::Clear(bool release)
{
    waiting.clear();
    timer.stop();
    if (held) {
        const int code = held;
        held = 0;
        if (release && code != kRest)
            Released(code, HostClock::Counter());
    }
}

void CClickQueue::Released(int code, int64_t now)
{
    player.release(code);
    lastReleased = code;
    releasedAt = now;
}

void CClickQueue::ArmTimer(int64_t now)
{
    // Timed only where a timer can fire: on the host's clock, on a thread
    // with an event loop.
    if (HostClock::IsVirtual() || !QAbstractEventDispatcher::instance())
        return;
    const int64_t remainingNs = releaseAt - now;
    // Rounded up to whole milliseconds: 0.3 ms left starts a 1 ms timer, where cutting it to 0
    // would wake Play before the release is due.
    timer.start(int((remainingNs + kNsPerMs - 1) / kNsPerMs));
}
