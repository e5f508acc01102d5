// SPDX-License-Identifier: MIT
#include "pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::ctl {
namespace {

using namespace std::chrono_literals;
using Clock = Pacer::Clock;

// A sender that waits for each due time on a clock of its own.
struct PacedRun {
    Clock::time_point now = Clock::time_point{} + 1h;
    Pacer pacer;
    std::vector<Clock::time_point> sent;

    explicit PacedRun(int perSecond) : pacer(perSecond, [this] { return now; }) {}

    void Send(int count)
    {
        for (int i = 0; i < count; ++i) {
            now = std::max(now, pacer.NextDue());
            sent.push_back(now);
            pacer.Sent();
        }
    }
    // How many went out within [from, from + span).
    int Within(Clock::time_point from, Clock::duration span) const
    {
        int n = 0;
        for (const Clock::time_point t : sent)
            n += t >= from && t < from + span ? 1 : 0;
        return n;
    }
};

TEST(Pacer, SpacesDatagramsEvenlyAtTheRate)
{
    const struct {
        int perSecond;
        Clock::duration interval;
    } rates[] = {{200, 5ms}, {1000, 1ms}, {20000, 50us}};
    for (const auto& rate : rates) {
        PacedRun run(rate.perSecond);
        const Clock::time_point start = run.now;
        run.Send(3 * rate.perSecond);
        EXPECT_EQ(run.sent.front(), start) << "the first goes at once";
        for (std::size_t i = 1; i < run.sent.size(); ++i)
            ASSERT_EQ(run.sent[i] - run.sent[i - 1], rate.interval) << rate.perSecond << "/s, datagram " << i;
        EXPECT_EQ(run.Within(start + 1s, 1s), rate.perSecond);
    }
}

// A sender that woke late makes up a little, never a burst of the whole stall.
TEST(Pacer, AStallIsMadeUpOnlyAsFarAsTheCatchUpAllows)
{
    PacedRun run(1000);
    run.Send(10);
    run.now += 2s;  // not scheduled for two seconds
    const Clock::time_point woke = run.now;
    run.Send(100);
    const int burst = run.Within(woke, 1us);
    EXPECT_EQ(burst, 20 + 1) << "CATCH_UP of 20 ms at 1000/s, and the one due now";
    EXPECT_LE(run.Within(woke, 1s), 1000 + 21);
    EXPECT_EQ(run.sent.back() - run.sent[run.sent.size() - 2], 1ms) << "then at the rate again";
}

}  // namespace
}  // namespace orvel::ctl
