// SPDX-License-Identifier: MIT
#include "progress_line.h"

#include <utility>

namespace orvel::ctl {

// Rewrites one terminal line by returning the cursor to its start, no sooner than a due time that
// each showing moves on. Show remembers the length it wrote, and Clear blanks that many columns.
// The members must stay declared in this order, since m_start calls m_now and m_next builds on
// m_start.
ProgressLine::ProgressLine(std::ostream& out, bool enabled, std::function<Clock::time_point()> now)
    : m_out(out), m_enabled(enabled), m_now(std::move(now)), m_start(m_now()), m_next(m_start + QUIET)
{
}

void ProgressLine::Show(const std::function<std::string()>& text)
{
    if (!m_enabled)
        return;
    const Clock::time_point now = m_now();
    if (now < m_next)
        return;
    m_next = now + EVERY;
    std::string line = text();
    // A shorter text covers the end of a longer one.
    const std::size_t length = line.size();
    if (length < m_shown)
        line.append(m_shown - length, ' ');
    m_out << '\r' << line << std::flush;
    // The length without padding: after 12 characters and then 9, only 9 are left to erase.
    m_shown = length;
}

void ProgressLine::Clear()
{
    if (m_shown == 0)
        return;
    m_out << '\r' << std::string(m_shown, ' ') << '\r' << std::flush;
    m_shown = 0;
}

}  // namespace orvel::ctl
