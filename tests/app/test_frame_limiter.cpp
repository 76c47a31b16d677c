// The LCD's frame limiter: a request draws at once when the last drawing is
// a period old, else once when the period is over, however many requests
// came meanwhile; nothing is timed while nothing is asked. On the virtual
// clock every moment is exact; on the host's clock the event loop times the
// deferred drawing.
#include "FrameLimiter.h"
#include "PanelTestSupport.h"

#include "HostClock.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace {

constexpr int kPeriodMs = 10;
constexpr int64_t kMs = 1000000;

class FrameLimiterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { paneltest::EnsureApplication(); }
    void SetUp() override { HostClock::UseVirtualClock(); }
    void TearDown() override { HostClock::UseHostClock(); }
};

// Each row: requests at moments (ms), plays every 0.5 ms as a timer would,
// and the moments (ms) at which it drew.
TEST_F(FrameLimiterTest, DrawsAtMostOncePerPeriod)
{
    struct Case
    {
        const char* name;
        std::vector<double> requests;
        std::vector<double> drawn;
    };
    const Case cases[] = {
        {"one request: drawn at once", {0}, {0}},
        {"a burst: drawn at once and once more a period later", {0, 0, 1, 2, 9.5}, {0, 10}},
        {"a request a period after the last drawing: at once", {0, 10, 25}, {0, 10, 25}},
        {"a request just short of the period: at its end", {0, 9.5}, {0, 10}},
        // The request at 20 follows the drawing at 20: one more at 30.
        {"a steady stream every 2 ms: one drawing per period",
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20},
         {0, 10, 20, 30}},
        {"a request during the deferral adds nothing", {0, 3, 7, 40}, {0, 10, 40}},
        {"nothing asked: nothing drawn", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostClock::UseVirtualClock();
        const int64_t start = HostClock::Counter();
        std::vector<double> drawn;
        FrameLimiter limiter([&] { drawn.push_back(double(HostClock::Counter() - start) / kMs); },
                             kPeriodMs);
        size_t next = 0;
        for (int64_t t = 0; t <= 60 * kMs; t += kMs / 2) {
            while (next < c.requests.size() && int64_t(c.requests[next] * kMs) <= t) {
                limiter.Request();
                ++next;
            }
            HostClock::AdvanceVirtual(kMs / 2);
            limiter.Play();
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_FALSE(limiter.Pending());
        EXPECT_FALSE(limiter.TimerActive()) << "nothing is timed on the virtual clock";
    }
}

// On the host's clock the deferred drawing comes by itself, not before the
// period is over, and afterwards no timer runs.
TEST_F(FrameLimiterTest, TheHostClockIsTimedByTheEventLoop)
{
    HostClock::UseHostClock();
    std::vector<int64_t> drawn;
    QEventLoop loop;
    FrameLimiter limiter(
        [&] {
            drawn.push_back(HostClock::Counter());
            if (drawn.size() == 2)
                loop.quit();
        },
        kPeriodMs);
    limiter.Request();
    ASSERT_EQ(drawn.size(), 1u);
    for (int k = 0; k < 20; ++k)
        limiter.Request();
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(limiter.TimerActive());
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a bound, not a measure
    loop.exec();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_GE(drawn[1] - drawn[0], kPeriodMs * kMs);
    EXPECT_FALSE(limiter.Pending());
    EXPECT_FALSE(limiter.TimerActive()) << "no timer while nothing is asked";
}

} // namespace
