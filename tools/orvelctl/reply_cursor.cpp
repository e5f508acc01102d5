// SPDX-License-Identifier: MIT
#include "reply_cursor.h"

namespace orvel::ctl {

ReplyCursor::ReplyCursor(const ReplyCollector& replies) : m_replies(replies), m_mark(replies.Mark()) {}

std::vector<FoundDevice> ReplyCursor::Take(std::uint64_t* lost)
{
    std::vector<FoundDevice> answers = m_replies.Since(m_mark, lost);
    // Past the lost ones too: they are told once, as the answers are handed once.
    m_mark += *lost + answers.size();
    return answers;
}

}  // namespace orvel::ctl
