// The front panel's clicks, played one after another without blocking the
// thread that clicks.
//
// A click of a matrix key holds the key for a fixed time, then releases it;
// clicks that arrive meanwhile wait their turn, so the machine sees every
// press and release in the order of the clicks and each key held as long as
// the first. A click of the key just released waits until the key has been
// up for a fixed time too, so that the firmware, which rests between two
// scans of the keys, sees it up between the two presses: fast clicks on one
// key each count. A click of another key follows the release at once. ON takes no hold: it is
// played at its turn, between the release before it and the press after it. A key whose turn comes
// while the player says the calculator sleeps is dropped, as a click on a sleeping calculator is.
//
// The hold is timed by HostClock. On the host's clock a single-shot timer
// (QTimer, on the thread that owns the queue) plays each release when it is
// due; on the virtual clock, or on a thread without an event loop, nothing is
// timed and the owner moves the clock and calls Play.
#pragma once

#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>

class CClickQueue
{
public:
    // What the queue plays into.
    struct Player
    {
        std::function<bool()> asleep;          // matrix keys are dropped while true
        std::function<void(int code)> press;   // a matrix key goes down
        std::function<void(int code)> release; // and up again
        std::function<void(int code)> on;      // ON (and any code that is not held)
        std::function<bool(int code)> isHeld;  // true for the codes that are held
    };

    // `holdMs`: how long a key is held; `upMs`: how long a key is up at
    // least before it goes down again.
    CClickQueue(Player player, int holdMs, int upMs = 0);
    ~CClickQueue();

    CClickQueue(const CClickQueue&) = delete;
    CClickQueue& operator=(const CClickQueue&) = delete;

    // Queues a click and plays what is due at once: with nothing held or
    // waiting, a key goes down (or ON is played) before this returns.
    void Click(int code);
    // Queues a rest: every key up for `ms` before the next click, as a
    // finger lifts between two keys that are typed.
    void Rest(int ms);
    // Plays everything due at the clock's present reading.
    void Play();
    // True while a key is held, a rest lasts or clicks are waiting.
    bool Pending() const { return held != 0 || !waiting.empty(); }
    // The clock reading at which the held key is released or the rest ends;
    // 0 with neither.
    int64_t ReleaseDue() const { return held ? releaseAt : 0; }
    // Drops the waiting clicks; a held key is released first when `release`.
    void Clear(bool release);
    // Called each time the queue drains: the last release played, nothing
    // waiting.
    void SetDrainedCallback(std::function<void()> callback) { drained = std::move(callback); }

private:
    void ArmTimer(int64_t now);
    void Released(int code, int64_t now);

    // A waiting click, or a rest (code kRest).
    struct Entry
    {
        int code;
        int64_t restNs;
    };
    static constexpr int kRest = -1;

    Player player;
    int64_t holdNs;
    int64_t upNs;
    // The key released last, and when; 0 once another key or ON followed.
    int lastReleased = 0;
    int64_t releasedAt = 0;
    std::deque<Entry> waiting;
    int held = 0; // the code held down, kRest in a rest, 0 for none
    int64_t releaseAt = 0;
    bool playing = false; // Play is on the stack
    std::function<void()> drained;
    QTimer timer;
};
