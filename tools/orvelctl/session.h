// SPDX-License-Identifier: MIT
// What every command works with: the link to send on, the collected answers,
// the pacing, the operator's time-out and the two output streams; and the
// asking-until-answered loop the commands share.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "link.h"
#include "protocol/commit_timeline.h"
#include "reply_collector.h"

namespace orvel::ctl {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_NOT_DONE = 1;   // no answer, or the device did not change
inline constexpr int EXIT_USAGE = 2;      // an argument or the batch file is wrong; nothing sent
inline constexpr int EXIT_TRANSPORT = 3;  // the ports could not be bound or a request could not be sent
inline constexpr int EXIT_SHARED = 4;     // more than one device answers from the address; nothing sent

struct Timing {
    int commitPauseMs = COMMIT_PAUSE_MS;
    int pollIntervalMs = 500;  // between two questions while waiting
    int answerMs = 2000;       // default wait for an answer to a question
    int changeMs = 8000;       // default wait for a change to show
    int othersMs = 300;        // after a device's answer, for other devices at its address
};

class Session {
public:
    Session(Link& link, ReplyCollector& replies, std::ostream& out, std::ostream& err, const Timing& timing = {},
            int timeoutMs = 0);

    Link& link()
    {
        return m_link;
    }
    ReplyCollector& replies()
    {
        return m_replies;
    }
    std::ostream& out()
    {
        return m_out;
    }
    std::ostream& err()
    {
        return m_err;
    }
    const Timing& timing() const
    {
        return m_timing;
    }

    /// The operator's --timeout when given, otherwise the default.
    int AnswerMs() const
    {
        return m_timeoutMs > 0 ? m_timeoutMs : m_timing.answerMs;
    }
    int ChangeMs() const
    {
        return m_timeoutMs > 0 ? m_timeoutMs : m_timing.changeMs;
    }

    /// A new command begins: what earlier ones could not send is theirs.
    void BeginCommand();

    /// Passes on what a send of the link returned; when the system refused
    /// it, or networks of a broadcast, tells the operator each address it
    /// refused and why (each distinct refusal once a command).
    bool Sent(bool sent);
    /// Tells a refusal taken from the link, as Sent does.
    void Refused(const SendFailure& failure);

    /// Whether a long search may show how far it has come (standard error is a terminal).
    bool ShowsProgress() const
    {
        return m_progress;
    }
    void SetShowsProgress(bool shows)
    {
        m_progress = shows;
    }

    /// Sends through ask (round 0, 1, ...) every poll interval until an answer
    /// newer than the start passes the test or timeoutMs has passed. ask
    /// returns false when the answer cannot come (what it needs could not be
    /// sent): then nothing is waited for, and GaveUp() tells. With no test it
    /// asks and sleeps for the whole time: a command that takes every answer
    /// gains nothing from being woken per batch, and in a burst each wake-up
    /// takes the processor from a receive thread.
    std::optional<FoundDevice> AskUntil(int timeoutMs, const std::function<bool(Link&, int round)>& ask,
                                        const std::function<bool(const FoundDevice&)>& test);
    /// The latest AskUntil ended at once: its request could not be sent.
    bool GaveUp() const
    {
        return m_gaveUp;
    }

    /// Exit code for a command that got no answer: a refused send explains it.
    int NoAnswerExit() const;

    void Pause(int milliseconds);

private:
    Link& m_link;
    ReplyCollector& m_replies;
    std::ostream& m_out;
    std::ostream& m_err;
    Timing m_timing;
    int m_timeoutMs;
    bool m_sendFailed = false;
    bool m_gaveUp = false;
    bool m_progress = false;
    std::set<std::string> m_told;  // the refusals told in this command
};

/// "8 s", "2.5 s".
std::string SecondsText(int milliseconds);

}  // namespace orvel::ctl
