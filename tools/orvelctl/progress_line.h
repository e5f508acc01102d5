// SPDX-License-Identifier: MIT
// One line on a terminal, rewritten in place while a long search goes on.
// Nothing for the first moments, so that a short search leaves no trace, and
// nothing at all when the stream is no terminal.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace orvel::ctl {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds QUIET{1500};  // before the first showing
    static constexpr std::chrono::milliseconds EVERY{200};   // between two showings

    ProgressLine(std::ostream& out, bool enabled, std::function<Clock::time_point()> now = Clock::now);

    /// The text, when the time has come to show it; text() is called only then.
    void Show(const std::function<std::string()>& text);
    /// Erases what was shown, leaving the cursor where the line began.
    void Clear();

private:
    std::ostream& m_out;
    bool m_enabled;
    std::function<Clock::time_point()> m_now;
    Clock::time_point m_start;
    Clock::time_point m_next;
    std::size_t m_shown = 0;  // length of the text on the line
};

}  // namespace orvel::ctl
