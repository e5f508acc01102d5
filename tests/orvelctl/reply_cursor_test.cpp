// SPDX-License-Identifier: MIT
// The cursor over a collector whose window is small: whatever came between
// two takes, every answer still kept is handed over once, and every one that
// left the window unread is counted once.
#include "reply_cursor.h"

#include <gtest/gtest.h>

#include "protocol/app_messages.h"

namespace orvel::ctl {
namespace {

Octets Address(int n)
{
    return {10, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

void Announce(ReplyCollector& replies, int n)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{Address(n)});
    replies.OnAppAnnounce(message.data(), APP_ANNOUNCE_MIN_SIZE);
    replies.OnBatchEnd(ReplySink::Channel::App);
}

struct CursorCase {
    std::size_t kept;
    std::vector<int> between;  // answers that come before each take
};

const CursorCase CURSOR_CASES[] = {
    {1, {0, 1, 2, 0, 5}},
    {3, {2, 3, 4, 0, 1, 7, 3}},
    {4, {9, 0, 4, 12}},
    {64, {63, 64, 65, 200, 1}},
};

TEST(ReplyCursor, HandsEachKeptAnswerOnceAndCountsEachLostOne)
{
    for (const CursorCase& c : CURSOR_CASES) {
        ReplyCollector replies(c.kept);
        Announce(replies, 99999);  // before the cursor: never handed over
        ReplyCursor cursor(replies);
        int next = 0;
        for (std::size_t take = 0; take < c.between.size(); ++take) {
            SCOPED_TRACE(testing::Message() << "kept " << c.kept << ", take " << take);
            const int count = c.between[take];
            for (int i = 0; i < count; ++i)
                Announce(replies, next + i);
            std::uint64_t lost = 99;
            const std::vector<FoundDevice> answers = cursor.Take(&lost);
            const int keptNow = std::min(count, static_cast<int>(c.kept));
            EXPECT_EQ(lost, static_cast<std::uint64_t>(count - keptNow));
            ASSERT_EQ(answers.size(), static_cast<std::size_t>(keptNow));
            for (int i = 0; i < keptNow; ++i)
                EXPECT_EQ(answers[static_cast<std::size_t>(i)].ip, Address(next + count - keptNow + i));
            next += count;
        }
        std::uint64_t lost = 99;
        EXPECT_TRUE(cursor.Take(&lost).empty()) << "kept " << c.kept << ": nothing is handed over twice";
        EXPECT_EQ(lost, 0u) << "kept " << c.kept;
    }
}

}  // namespace
}  // namespace orvel::ctl
