// SPDX-License-Identifier: MIT
// The collector as the two receive threads feed it: a batch at a time, each
// thread's answers in its own order, none lost however long the batch or the
// lock is held, the newest kept whatever came before, and a waiting command
// woken by the batch that holds its answer.
#include "reply_collector.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"

namespace orvel::ctl {
namespace {

Octets Address(int n)
{
    return {10, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

void Reply(ReplyCollector& replies, int n)
{
    DeviceConfig config;
    config.ip = Address(n);
    config.modeFlag = MODE_FLAG_SETTINGS;
    const ConfigPacket reply = EncodeConfigReply(config);
    replies.OnConfigDatagram(reply.data(), CONFIG_PACKET_SIZE);
}

void Announce(ReplyCollector& replies, int n)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{Address(n)});
    replies.OnAppAnnounce(message.data(), APP_ANNOUNCE_MIN_SIZE);
}

TEST(ReplyCollector, BatchesOfAnyLengthArriveWholeAndInEachThreadsOrder)
{
    // Shorter than, as long as, and longer than what a thread gathers at once.
    for (const int length : {1, 63, 64, 65, 200}) {
        ReplyCollector replies;
        int next = 0;
        for (int batch = 0; batch < 3; ++batch) {
            for (int i = 0; i < length; ++i) {
                Reply(replies, next);
                Announce(replies, 100000 + next);
                ++next;
            }
            replies.OnBatchEnd(ReplySink::Channel::Boot);
            replies.OnBatchEnd(ReplySink::Channel::App);
        }
        const std::vector<FoundDevice> got = replies.Since(0);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(2 * next)) << length;
        EXPECT_EQ(replies.Mark(), got.size()) << length;
        int boot = 0;
        int app = 0;
        for (const FoundDevice& device : got) {
            if (device.hasConfig) {
                EXPECT_EQ(device.ip, Address(boot)) << length;
                EXPECT_EQ(device.config.ip, Address(boot)) << length;
                ++boot;
            } else {
                EXPECT_EQ(device.ip, Address(100000 + app)) << length;
                ++app;
            }
        }
        EXPECT_EQ(boot, next) << length;
        EXPECT_EQ(app, next) << length;
    }
}

void Flood(ReplyCollector& replies, int from, int count)
{
    for (int n = from; n < from + count; ++n) {
        Announce(replies, n);
        if (n % 50 == 49)
            replies.OnBatchEnd(ReplySink::Channel::App);
    }
    replies.OnBatchEnd(ReplySink::Channel::App);
}

// What a process has heard in all bounds nothing: the newest answers are
// kept, and a command that takes its mark after any number of them still
// finds, and waits for, the next.
TEST(ReplyCollector, AFloodKeepsTheNewestAnswersAndEveryLaterMarkHearsTheNext)
{
    constexpr int kept = static_cast<int>(ReplyCollector::REPLIES_KEPT);
    ReplyCollector replies;
    Flood(replies, 0, kept + 100);
    std::uint64_t lost = 0;
    const std::vector<FoundDevice> got = replies.Since(0, &lost);
    ASSERT_EQ(got.size(), ReplyCollector::REPLIES_KEPT);
    EXPECT_EQ(lost, 100u) << "the oldest answers are counted as gone";
    EXPECT_EQ(got.front().ip, Address(100));
    EXPECT_EQ(got.back().ip, Address(kept + 99));

    // Marks taken after 1, 2 and 3 times what is kept.
    for (int round = 1; round <= 3; ++round) {
        const std::uint64_t mark = replies.Mark();
        EXPECT_EQ(mark, static_cast<std::uint64_t>(kept + 100 + (round - 1) * (kept + 1))) << round;
        Flood(replies, 0, kept);
        Reply(replies, 7);
        replies.OnBatchEnd(ReplySink::Channel::Boot);
        const std::optional<FoundDevice> found = replies.WaitFor(
            mark, [](const FoundDevice& d) { return d.hasConfig; }, Clock::now() + std::chrono::seconds(5));
        ASSERT_TRUE(found.has_value()) << "a command after " << round << " floods hears its device";
        EXPECT_EQ(found->ip, Address(7));
        const std::vector<FoundDevice> since = replies.Since(mark, &lost);
        EXPECT_EQ(since.size(), ReplyCollector::REPLIES_KEPT) << round;
        EXPECT_EQ(lost, 1u) << round;
        EXPECT_TRUE(since.back().hasConfig) << round;
    }
    EXPECT_TRUE(replies.Since(replies.Mark(), &lost).empty());
    EXPECT_EQ(lost, 0u);
}

// A receive thread never sleeps on the lock at a batch end: a batch that finds
// it held stays with the thread, joins the next batch, and is passed on
// whole, in order, by the next free batch end or at the latest by the quiet.
TEST(ReplyCollector, ABatchThatFindsTheLockHeldIsKeptUntilTheNextBatchEndOrTheQuiet)
{
    for (const bool nextBatchComes : {true, false}) {
        ReplyCollector replies;
        Reply(replies, 0);
        replies.OnBatchEnd(ReplySink::Channel::Boot);
        // The command's thread holds the lock while it tests answers: the
        // receive thread's batch end comes meanwhile and must not wait.
        bool batchEndReturned = false;
        replies.WaitFor(
            0,
            [&](const FoundDevice&) {
                std::thread receive([&] {
                    for (int n = 1; n <= 3; ++n)
                        Reply(replies, n);
                    replies.OnBatchEnd(ReplySink::Channel::Boot);
                    batchEndReturned = true;
                });
                receive.join();
                return true;
            },
            Clock::now() + std::chrono::seconds(30));
        ASSERT_TRUE(batchEndReturned);
        EXPECT_EQ(replies.Since(0).size(), 1u) << "the held batch is not passed on behind the lock";

        if (nextBatchComes) {
            Reply(replies, 4);
            replies.OnBatchEnd(ReplySink::Channel::Boot);
        } else {
            replies.OnQuiet(ReplySink::Channel::Boot);
        }
        const std::vector<FoundDevice> got = replies.Since(0);
        const int expected = nextBatchComes ? 5 : 4;
        ASSERT_EQ(got.size(), static_cast<std::size_t>(expected)) << nextBatchComes;
        for (int n = 0; n < expected; ++n)
            EXPECT_EQ(got[static_cast<std::size_t>(n)].ip, Address(n)) << nextBatchComes;
    }
}

// However long the lock stays held, a thread gathers no more than it has room
// for: then it waits for the lock rather than lose an answer.
TEST(ReplyCollector, AThreadWhoseHeldAnswersFillItsRoomWaitsRatherThanLoseOne)
{
    ReplyCollector replies;
    Reply(replies, 0);
    replies.OnBatchEnd(ReplySink::Channel::Boot);
    std::thread receive;
    replies.WaitFor(
        0,
        [&](const FoundDevice&) {
            receive = std::thread([&] {
                for (int n = 1; n <= 5000; ++n) {
                    Announce(replies, n);
                    if (n % 64 == 0)
                        replies.OnBatchEnd(ReplySink::Channel::App);
                }
                replies.OnQuiet(ReplySink::Channel::App);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the lock held a while
            return true;
        },
        Clock::now() + std::chrono::seconds(30));
    receive.join();
    const std::vector<FoundDevice> got = replies.Since(1);
    ASSERT_EQ(got.size(), 5000u);
    for (int n = 1; n <= 5000; ++n)
        EXPECT_EQ(got[static_cast<std::size_t>(n - 1)].ip, Address(n));
}

TEST(ReplyCollector, AWaitingCommandWakesForTheBatchThatHoldsItsAnswer)
{
    ReplyCollector replies;
    const std::uint64_t mark = replies.Mark();
    auto waiting = std::async(std::launch::async, [&] {
        return replies.WaitFor(
            mark, [](const FoundDevice& d) { return d.hasConfig && d.ip == Address(70); },
            Clock::now() + std::chrono::seconds(30));
    });
    // The answer sits in the middle of a batch longer than the gathering.
    std::thread receive([&] {
        for (int n = 0; n < 100; ++n)
            Reply(replies, n);
        replies.OnBatchEnd(ReplySink::Channel::Boot);
        replies.OnQuiet(ReplySink::Channel::Boot);
    });
    receive.join();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "never woken";
    const std::optional<FoundDevice> found = waiting.get();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->config.ip, Address(70));
}

}  // namespace
}  // namespace orvel::ctl
