// Draws on request, at most once per interval: the LCD label is repainted
// when the display changes, never faster than its refresh period, and not at
// all while nothing changes.
//
// A request that comes at least an interval after the last drawing draws at
// once; one that comes sooner draws once when the interval is over, however
// many requests arrive meanwhile. Nothing is timed while nothing is asked.
//
// Time is HostClock's. On the host's clock a single-shot timer (on the
// thread that owns the limiter) draws the deferred frame; on the virtual
// clock, or on a thread without an event loop, nothing is timed and the
// owner moves the clock and calls Play.
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>

class FrameLimiter
{
public:
    FrameLimiter(std::function<void()> draw, int intervalMs);

    FrameLimiter(const FrameLimiter&) = delete;
    FrameLimiter& operator=(const FrameLimiter&) = delete;

    // Asks for a drawing: now, or as soon as the interval allows.
    void Request();
    // Draws the deferred frame if it is due at the clock's present reading.
    void Play();
    // True while a drawing is deferred.
    bool Pending() const { return pending; }
    // True while the timer for a deferred drawing runs.
    bool TimerActive() const { return timer.isActive(); }
    // Drawings so far.
    int64_t Drawings() const { return drawings; }

private:
    void Draw(int64_t now);

    std::function<void()> draw;
    int64_t intervalNs;
    int64_t lastDraw = 0;
    bool drawn = false; // lastDraw holds a drawing's moment
    bool pending = false;
    int64_t drawings = 0;
    QTimer timer;
};
