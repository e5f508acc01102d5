// SPDX-License-Identifier: MIT
// A reader's place in the collector's answers: each take hands over what came
// since the one before, every answer once, and counts what left the ring
// unread, every loss once, however often the ring went round in between.
#pragma once

#include <cstdint>
#include <vector>

#include "reply_collector.h"

namespace orvel::ctl {

class ReplyCursor {
public:
    /// Starts after the newest answer so far.
    explicit ReplyCursor(const ReplyCollector& replies);

    /// The answers since the last take, in arrival order; *lost gets how many
    /// came since then but are no longer kept.
    std::vector<FoundDevice> Take(std::uint64_t* lost);

private:
    const ReplyCollector& m_replies;
    std::uint64_t m_mark;  // sequence number of the newest answer taken or lost
};

}  // namespace orvel::ctl
