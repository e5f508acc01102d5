// SPDX-License-Identifier: MIT
// The collector as the two receive threads feed it: a batch at a time, each
// thread's answers in its own order, none lost however long the batch, the
// cap kept, and a waiting command woken by the batch that holds its answer.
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
    replies.OnConfigReply(reply.data(), CONFIG_PACKET_SIZE);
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

TEST(ReplyCollector, AFloodStopsAtTheCapAndKeepsTheFirstAnswers)
{
    ReplyCollector replies;
    for (int n = 0; n < 100100; ++n) {
        Announce(replies, n);
        if (n % 50 == 49)
            replies.OnBatchEnd(ReplySink::Channel::App);
    }
    replies.OnBatchEnd(ReplySink::Channel::App);
    const std::vector<FoundDevice> got = replies.Since(0);
    ASSERT_EQ(got.size(), 100000u);
    EXPECT_EQ(got.front().ip, Address(0));
    EXPECT_EQ(got.back().ip, Address(99999));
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
    });
    receive.join();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "never woken";
    const std::optional<FoundDevice> found = waiting.get();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->config.ip, Address(70));
}

}  // namespace
}  // namespace orvel::ctl
