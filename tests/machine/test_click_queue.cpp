// The click queue: a burst of clicks played in order, each key held 50 ms
// of host time and the next pressed at once (the same key again once it has
// been up long enough), ON in its turn; on the injectable virtual clock, so
// every moment is exact, and on the host's clock with an event loop.
#include "MachineTestSupport.h"

#include <CEmuCpu.h>
#include <ClickQueue.h>
#include <KeyTable.h>
#include <ScanProgram.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace machinetest;

constexpr int64_t kHoldNs = int64_t(CEmuCpu::kKeyPressMs) * 1000000;

struct Event
{
    char kind; // 'P' press, 'R' release, 'O' ON
    int code;
    int64_t at; // virtual ns since the burst
    bool operator==(const Event& o) const { return kind == o.kind && code == o.code && at == o.at; }
};

std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.kind << e.code << "@" << e.at;
}

class ClickQueueTest : public MachineTest
{
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        CClickQueue::Player player;
        player.asleep = [this] { return asleep; };
        player.press = [this](int code) { Record('P', code); };
        player.release = [this](int code) { Record('R', code); };
        player.on = [this](int code) { Record('O', code); };
        player.isHeld = [](int code) { return keys::IsMatrixKey(code); };
        queue = std::make_unique<CClickQueue>(std::move(player), CEmuCpu::kKeyPressMs);
        queue->SetDrainedCallback([this] { ++drained; });
        start = HostClock::Counter();
    }
    void Record(char kind, int code)
    {
        events.push_back({kind, code, HostClock::Counter() - start});
    }
    // Moves the clock in steps of `step` ns, playing after each, until the
    // queue is empty.
    void Drain(int64_t step)
    {
        for (int k = 0; queue->Pending() && k < 100000; ++k) {
            HostClock::AdvanceVirtual(step);
            queue->Play();
        }
        EXPECT_FALSE(queue->Pending());
    }

    std::unique_ptr<CClickQueue> queue;
    std::vector<Event> events;
    bool asleep = false;
    int drained = 0;
    int64_t start = 0;
};

// Twenty clicks at one moment, ON the eleventh: the machine sees exactly
// the presses and releases of twenty blocking clicks in a row.
TEST_F(ClickQueueTest, ABurstIsPlayedInOrderEachKeyHeld50Ms)
{
    std::vector<int> burst;
    for (int k = 0; k < 10; ++k)
        burst.push_back(k % 2 ? keys::kDigit9 : keys::kDigit5);
    burst.push_back(keys::kOn);
    for (int k = 0; k < 9; ++k)
        burst.push_back(k % 3 == 0 ? keys::kAdd : keys::kDigit0 + k);
    ASSERT_EQ(burst.size(), 20u);
    for (int code : burst)
        queue->Click(code);
    // The first key is down at once, the rest wait.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (Event{'P', burst[0], 0}));
    EXPECT_TRUE(queue->Pending());
    EXPECT_EQ(queue->ReleaseDue(), start + kHoldNs);

    Drain(1000000); // played every millisecond, as a timer would
    std::vector<Event> expected;
    int64_t t = 0;
    for (int code : burst) {
        if (code == keys::kOn) {
            expected.push_back({'O', code, t});
            continue;
        }
        expected.push_back({'P', code, t});
        t += kHoldNs;
        expected.push_back({'R', code, t});
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(drained, 1);
}

TEST_F(ClickQueueTest, AReleaseIsNeverEarlyAndALatePlayCatchesUp)
{
    queue->Click(keys::kDigit1);
    queue->Click(keys::kDigit2);
    queue->Click(keys::kDigit3);
    HostClock::AdvanceVirtual(kHoldNs - 1);
    queue->Play();
    EXPECT_EQ(events.size(), 1u);
    // Played late (the GUI thread was busy): every overdue release at once,
    // each next key pressed at that moment, held its full time.
    HostClock::AdvanceVirtual(kHoldNs + 1);
    queue->Play();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], (Event{'R', keys::kDigit1, 2 * kHoldNs}));
    EXPECT_EQ(events[2], (Event{'P', keys::kDigit2, 2 * kHoldNs}));
    EXPECT_EQ(queue->ReleaseDue(), start + 3 * kHoldNs);
}

// A key whose turn comes while the calculator sleeps is dropped; ON is not.
TEST_F(ClickQueueTest, AsleepOnlyOnIsPlayed)
{
    queue->Click(keys::kDigit1);
    asleep = true; // the first key put it to sleep
    queue->Click(keys::kDigit2);
    queue->Click(keys::kOn);
    queue->Click(keys::kDigit3);
    HostClock::AdvanceVirtual(kHoldNs);
    queue->Play();
    EXPECT_EQ(events, (std::vector<Event>{{'P', keys::kDigit1, 0},
                                          {'R', keys::kDigit1, kHoldNs},
                                          {'O', keys::kOn, kHoldNs}}));
    EXPECT_FALSE(queue->Pending());
    // With nothing queued ON is played before Click returns.
    asleep = false;
    queue->Click(keys::kOn);
    EXPECT_EQ(events.back(), (Event{'O', keys::kOn, kHoldNs}));
}

// A rest keeps every key up between two clicks: the same key twice is two
// presses with a gap, and the rest takes no key of its own.
TEST_F(ClickQueueTest, ARestLiftsEveryKeyBetweenTwoClicks)
{
    queue->Click(keys::kDigit1);
    queue->Rest(30);
    queue->Click(keys::kDigit1);
    queue->Rest(30);
    queue->Click(keys::kOn);
    queue->Rest(0); // nothing
    queue->Click(keys::kDigit2);
    Drain(1000000);
    constexpr int64_t kRestNs = 30000000;
    EXPECT_EQ(events, (std::vector<Event>{
                          {'P', keys::kDigit1, 0},
                          {'R', keys::kDigit1, kHoldNs},
                          {'P', keys::kDigit1, kHoldNs + kRestNs},
                          {'R', keys::kDigit1, 2 * kHoldNs + kRestNs},
                          {'O', keys::kOn, 2 * kHoldNs + 2 * kRestNs},
                          {'P', keys::kDigit2, 2 * kHoldNs + 2 * kRestNs},
                          {'R', keys::kDigit2, 3 * kHoldNs + 2 * kRestNs},
                      }));
    EXPECT_EQ(drained, 1);
}

TEST_F(ClickQueueTest, ClearDropsTheWaitingClicks)
{
    queue->Click(keys::kDigit1);
    queue->Click(keys::kDigit2);
    queue->Clear(true);
    EXPECT_FALSE(queue->Pending());
    EXPECT_EQ(events, (std::vector<Event>{{'P', keys::kDigit1, 0}, {'R', keys::kDigit1, 0}}));
    queue->Click(keys::kDigit3);
    queue->Clear(false);
    EXPECT_EQ(events.size(), 3u);
    HostClock::AdvanceVirtual(kHoldNs);
    queue->Play();
    EXPECT_EQ(events.size(), 3u);
}

// On the host's clock, in a thread with an event loop, the queue times the
// holds itself: the clicks drain with no call from outside, none released
// before its 50 ms.
TEST_F(ClickQueueTest, TheHostClockIsTimedByTheEventLoop)
{
    HostClock::UseHostClock();
    int argc = 1;
    char name[] = "test_machine";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QEventLoop loop;
    queue->SetDrainedCallback([&] { loop.quit(); });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a bound, not a measure
    start = HostClock::Counter();
    for (int code : {keys::kDigit1, keys::kOn, keys::kDigit2, keys::kDigit3})
        queue->Click(code);
    loop.exec();
    EXPECT_FALSE(queue->Pending());
    ASSERT_EQ(events.size(), 7u);
    const char kinds[] = "PROPRPR";
    const int codes[] = {keys::kDigit1, keys::kDigit1, keys::kOn,    keys::kDigit2,
                         keys::kDigit2, keys::kDigit3, keys::kDigit3};
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].kind, kinds[k]) << k;
        EXPECT_EQ(events[k].code, codes[k]) << k;
        if (events[k].kind == 'R') {
            EXPECT_GE(events[k].at - events[k - 1].at, kHoldNs) << k;
        }
    }
}

// The same key clicked again is pressed only once it has been up for the
// controller's up time, so that the firmware sees it released between the
// two presses; another key (or ON) between them waits for nothing. Each row:
// clicks at moments of the virtual clock, the presses and releases seen.
TEST_F(ClickQueueTest, TheSameKeyAgainWaitsUntilItHasBeenUpLongEnough)
{
    constexpr int64_t kMs = 1000000;
    constexpr int64_t kUpNs = int64_t(CEmuCpu::kKeyUpMs) * kMs;
    using namespace keys;
    struct Click
    {
        int64_t at;
        int code;
    };
    struct Case
    {
        const char* name;
        std::vector<Click> clicks;
        std::vector<Event> seen;
    };
    const Case cases[] = {
        {"three fast clicks, each counted",
         {{0, kDigit5}, {0, kDigit5}, {0, kDigit5}},
         {{'P', kDigit5, 0},
          {'R', kDigit5, kHoldNs},
          {'P', kDigit5, kHoldNs + kUpNs},
          {'R', kDigit5, 2 * kHoldNs + kUpNs},
          {'P', kDigit5, 2 * kHoldNs + 2 * kUpNs},
          {'R', kDigit5, 3 * kHoldNs + 2 * kUpNs}}},
        {"another key between",
         {{0, kDigit5}, {0, kDigit9}, {0, kDigit5}},
         {{'P', kDigit5, 0},
          {'R', kDigit5, kHoldNs},
          {'P', kDigit9, kHoldNs},
          {'R', kDigit9, 2 * kHoldNs},
          {'P', kDigit5, 2 * kHoldNs},
          {'R', kDigit5, 3 * kHoldNs}}},
        {"ON between",
         {{0, kDigit5}, {0, kOn}, {0, kDigit5}},
         {{'P', kDigit5, 0},
          {'R', kDigit5, kHoldNs},
          {'O', kOn, kHoldNs},
          {'P', kDigit5, kHoldNs},
          {'R', kDigit5, 2 * kHoldNs}}},
        {"clicked again 5 ms after the release",
         {{0, kDigit5}, {kHoldNs + 5 * kMs, kDigit5}},
         {{'P', kDigit5, 0},
          {'R', kDigit5, kHoldNs},
          {'P', kDigit5, kHoldNs + kUpNs},
          {'R', kDigit5, 2 * kHoldNs + kUpNs}}},
        {"clicked again after the up time",
         {{0, kDigit5}, {kHoldNs + kUpNs + 1, kDigit5}},
         {{'P', kDigit5, 0},
          {'R', kDigit5, kHoldNs},
          {'P', kDigit5, kHoldNs + kUpNs + 1},
          {'R', kDigit5, 2 * kHoldNs + kUpNs + 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClickQueue::Player player;
        player.asleep = [] { return false; };
        player.press = [this](int code) { Record('P', code); };
        player.release = [this](int code) { Record('R', code); };
        player.on = [this](int code) { Record('O', code); };
        player.isHeld = [](int code) { return keys::IsMatrixKey(code); };
        queue = std::make_unique<CClickQueue>(std::move(player), CEmuCpu::kKeyPressMs,
                                              CEmuCpu::kKeyUpMs);
        events.clear();
        start = HostClock::Counter();
        for (const Click& click : c.clicks) {
            // Played every 0.1 ms up to the click's moment, as a timer would.
            while (HostClock::Counter() - start < click.at) {
                HostClock::AdvanceVirtual(
                    std::min<int64_t>(100000, click.at - (HostClock::Counter() - start)));
                queue->Play();
            }
            queue->Click(click.code);
        }
        Drain(100000);
        EXPECT_EQ(events, c.seen);
    }
}

// On the host's clock fast clicks of one key drain by themselves, every
// press a hold's time before its release and every press again at least
// the up time after the release before it.
TEST_F(ClickQueueTest, FastClicksOfOneKeyAreSpacedOnTheHostClock)
{
    HostClock::UseHostClock();
    int argc = 1;
    char name[] = "test_machine";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CClickQueue::Player player;
    player.asleep = [] { return false; };
    player.press = [this](int code) { Record('P', code); };
    player.release = [this](int code) { Record('R', code); };
    player.on = [this](int code) { Record('O', code); };
    player.isHeld = [](int code) { return keys::IsMatrixKey(code); };
    queue =
        std::make_unique<CClickQueue>(std::move(player), CEmuCpu::kKeyPressMs, CEmuCpu::kKeyUpMs);
    QEventLoop loop;
    queue->SetDrainedCallback([&] { loop.quit(); });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a bound, not a measure
    start = HostClock::Counter();
    for (int k = 0; k < 4; ++k)
        queue->Click(keys::kDigit5);
    loop.exec();
    EXPECT_FALSE(queue->Pending());
    ASSERT_EQ(events.size(), 8u);
    constexpr int64_t kUpNs = int64_t(CEmuCpu::kKeyUpMs) * 1000000;
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_EQ(events[k].kind, k % 2 ? 'R' : 'P') << k;
        EXPECT_EQ(events[k].code, keys::kDigit5) << k;
        if (k > 0) {
            EXPECT_GE(events[k].at - events[k - 1].at, k % 2 ? kHoldNs : kUpNs) << k;
        }
    }
}

// The same burst through the controller into a program that counts the
// presses of "5" and "9" it scans, on a machine this thread steps: the
// firmware counts every click, and ON in the middle restarts it with its
// counts kept.

TEST_F(MachineTest, ABurstOfClicksReachesTheFirmwareInOrder)
{
    CEmuCpu emu(WriteImage(runnertest::kScanProgram), true);
    CIce& ice = *emu.Machine();
    ASSERT_EQ(ice.RunPasses(1000), 1000);
    int drained = 0;
    emu.SetKeysDrainedCallback([&] { ++drained; });
    std::vector<int> burst;
    for (int k = 0; k < 10; ++k)
        burst.push_back(k % 2 ? keys::kDigit9 : keys::kDigit5);
    burst.push_back(keys::kOn);
    for (int k = 0; k < 9; ++k)
        burst.push_back(k % 2 ? keys::kDigit5 : keys::kDigit9);
    const int64_t clicked = HostClock::Counter();
    for (int code : burst)
        emu.ProcessBtnKey(code);
    // ON's restart pauses 50 ms of host time between the release before it
    // and the press after it.
    constexpr int64_t kRestartPauseNs = 50000000;
    int releases = 0;
    while (emu.KeysPending()) {
        EXPECT_EQ(emu.ClickReleaseDue(),
                  clicked + (releases + 1) * kHoldNs + (releases >= 10 ? kRestartPauseNs : 0))
            << releases;
        ASSERT_EQ(ice.RunPasses(2000), 2000);
        HostClock::AdvanceVirtual(emu.ClickReleaseDue() - HostClock::Counter());
        emu.PlayClicks();
        ++releases;
    }
    ice.RunPasses(2000);
    EXPECT_EQ(releases, 19);
    EXPECT_EQ(drained, 1);
    uint8_t common[64];
    int32_t n = 0;
    ice.SaveCommonRam(common, &n);
    EXPECT_EQ(common[runnertest::kBoots], 2);
    EXPECT_EQ(common[runnertest::kFives], 5 + 4);
    EXPECT_EQ(common[runnertest::kNines], 5 + 5);
    EXPECT_EQ(ice.Cpu().KeyStatus().PressedKeyCount(), 0);
}

} // namespace
