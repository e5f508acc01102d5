// SPDX-License-Identifier: MIT
#include "pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvel::ctl {
namespace {

using Clock = Pacer::Clock;

// A sender that waits for each due time on a clock of its own.
struct PacedRun {
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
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
    } rates[] = {{200, std::chrono::milliseconds(5)},
                 {1000, std::chrono::milliseconds(1)},
                 {20000, std::chrono::microseconds(50)}};
    for (const auto& rate : rates) {
        PacedRun run(rate.perSecond);
        const Clock::time_point start = run.now;
        run.Send(3 * rate.perSecond);
        EXPECT_EQ(run.sent.front(), start) << "the first goes at once";
        for (std::size_t i = 1; i < run.sent.size(); ++i)
            ASSERT_EQ(run.sent[i] - run.sent[i - 1], rate.interval) << rate.perSecond << "/s, datagram " << i;
        EXPECT_EQ(run.Within(start + std::chrono::seconds(1), std::chrono::seconds(1)), rate.perSecond);
    }
}

// A sender that woke late makes up a little, never a burst of the whole stall.
TEST(Pacer, AStallIsMadeUpOnlyAsFarAsTheCatchUpAllows)
{
    PacedRun run(1000);
    run.Send(10);
    run.now += std::chrono::seconds(2);  // not scheduled for two seconds
    const Clock::time_point woke = run.now;
    run.Send(100);
    const int burst = run.Within(woke, std::chrono::microseconds(1));
    EXPECT_EQ(burst, 20 + 1) << "CATCH_UP of 20 ms at 1000/s, and the one due now";
    EXPECT_LE(run.Within(woke, std::chrono::seconds(1)), 1000 + 21);
    EXPECT_EQ(run.sent.back() - run.sent[run.sent.size() - 2], std::chrono::milliseconds(1))
        << "then at the rate again";
}

}  // namespace
}  // namespace orvel::ctl
