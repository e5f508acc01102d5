// SPDX-License-Identifier: MIT
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "net/address_readings.h"
#include "platform/sys/sys.h"

namespace orvel::ctl {

// Holds what a command shares with its helpers and paces the asking: AskUntil sends, waits on the
// collector and sends again until an answer fits or time runs out. A failed send does not end the
// loop but is remembered, and NoAnswerExit later turns it into the exit code. The link, collector
// and streams are references and must outlive the session.
Session::Session(Link& link, ReplyCollector& replies, std::ostream& out, std::ostream& err, const Timing& timing,
                 int timeoutMs)
    : m_link(link), m_replies(replies), m_out(out), m_err(err), m_timing(timing), m_timeoutMs(timeoutMs)
{
}

void Session::BeginCommand()
{
    m_sendFailed = false;
    m_gaveUp = false;
    m_told.clear();
}

bool Session::Sent(bool sent)
{
    if (!sent)
        m_sendFailed = true;
    for (const SendFailure& failure : m_link.TakeFailures())
        Refused(failure);
    return sent;
}

void Session::Refused(const SendFailure& failure)
{
    m_sendFailed = true;
    const std::string line = "orvelctl: cannot send " +
                             (failure.to ? "to " + FormatIpv4(*failure.to) : std::string("broadcasts")) + ": " +
                             failure.reason + "\n";
    if (m_told.insert(line).second)
        m_err << line;
}

std::optional<FoundDevice> Session::AskUntil(int timeoutMs, const std::function<bool(Link&, int round)>& ask,
                                             const std::function<bool(const FoundDevice&)>& test)
{
    const std::uint64_t mark = m_replies.Mark();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    m_gaveUp = false;
    for (int round = 0;; ++round) {
        if (!ask(m_link, round)) {
            m_gaveUp = true;
            return std::nullopt;
        }
        const Clock::time_point next =
            std::min(deadline, Clock::now() + std::chrono::milliseconds(std::max(1, m_timing.pollIntervalMs)));
        if (!test)
            std::this_thread::sleep_until(next);
        else if (auto answer = m_replies.WaitFor(mark, test, next))
            return answer;
        if (Clock::now() >= deadline)
            return std::nullopt;
    }
}

int Session::NoAnswerExit() const
{
    // What could not be sent has been told as it happened.
    return m_sendFailed ? EXIT_TRANSPORT : EXIT_NOT_DONE;
}

void Session::Pause(int milliseconds)
{
    // A negative value cast to unsigned would become a very long sleep.
    if (milliseconds > 0)
        sys::Current().Sleep(static_cast<unsigned>(milliseconds));
}

std::string SecondsText(int milliseconds)
{
    char text[32];
    // Whole seconds are printed as an integer because %g changes to exponent form from 1000000 on.
    if (milliseconds % 1000 == 0)
        std::snprintf(text, sizeof text, "%d s", milliseconds / 1000);
    else
        std::snprintf(text, sizeof text, "%g s", milliseconds / 1000.0);
    return text;
}

}  // namespace orvel::ctl
