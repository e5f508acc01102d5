// SPDX-License-Identifier: MIT
// Spaces datagrams out evenly at a given rate, so that a sweep behind a router
// never comes down on a plant network as a burst.
#pragma once

#include <chrono>
#include <functional>

namespace orvel::ctl {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    /// After a stall (the process not scheduled, a slow send) no more than
    /// this much of the rate is made up at once.
    static constexpr std::chrono::milliseconds CATCH_UP{20};

    explicit Pacer(int perSecond, std::function<Clock::time_point()> now = Clock::now);

    /// When the next datagram may go: at once (the time now or before) for the first.
    Clock::time_point NextDue() const;
    /// One datagram went out.
    void Sent();

private:
    std::function<Clock::time_point()> m_now;
    Clock::duration m_interval;
    bool m_started = false;
    Clock::time_point m_next;
};

}  // namespace orvel::ctl
