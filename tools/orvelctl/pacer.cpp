// SPDX-License-Identifier: MIT
#include "pacer.h"

#include <algorithm>
#include <utility>

namespace orvel::ctl {

Pacer::Pacer(int perSecond, std::function<Clock::time_point()> now)
    : m_now(std::move(now)), m_interval(std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::nanoseconds(1000000000LL / std::max(1, perSecond))))
{
}

Pacer::Clock::time_point Pacer::NextDue() const
{
    return m_started ? m_next : Clock::time_point::min();
}

void Pacer::Sent()
{
    const Clock::time_point now = m_now();
    // Due times run on from the first send, so that sleeping late now and
    // then does not lower the rate; a long stall is not made up in full.
    const Clock::time_point base = m_started ? std::max(m_next, now - CATCH_UP) : now;
    m_started = true;
    m_next = base + m_interval;
}

}  // namespace orvel::ctl
