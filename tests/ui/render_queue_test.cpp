// SPDX-License-Identifier: MIT
// The hand-over queue without Qt: what it keeps of a batch and how a batch applies.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/render_queue.h"

namespace orvel {
namespace {

// Feeds RenderQueue encoded datagrams from devices at 10.0.0.x, told apart by the last octet, and
// checks two things: whether a push asks for a wake-up, and what Take then hands out. The
// parameterised cases go one step further and give the taken batch to ApplyBatch, with a Recorder
// in the window's place whose list of calls must match in content and order. Each queue has to be
// opened first, since a closed one drops what it is given.
ConfigPacket Reply(std::uint8_t last, std::uint8_t flag)
{
    DeviceConfig config;
    config.modeFlag = flag;
    config.ip = Octets{10, 0, 0, last};
    return EncodeConfigReply(config);
}

AppAnnounceMessage Announce(std::uint8_t last)
{
    return EncodeAppAnnounce(AppAnnounce{Octets{10, 0, 0, last}});
}

// Records what a batch does to a window.
struct Recorder : RenderTarget {
    // Last octets of the addresses that have a line. AddLine inserts here, so a later IsListed in
    // the same batch already sees the new line.
    std::set<std::uint8_t> listed;
    std::vector<std::string> calls;
    bool IsListed(const LineCandidate& line) const override
    {
        return listed.count(line.address[3]) != 0;
    }
    void AddLine(const LineCandidate& line) override
    {
        listed.insert(line.address[3]);
        calls.push_back("add " + std::to_string(line.address[3]) + (line.isApp ? " app" : " settings"));
    }
    void ShowReply(const DeviceConfig& reply) override
    {
        // The first octet is 10 in every reply made here, so "show 10" proves that a reply was
        // shown, not which one.
        calls.push_back("show " + std::to_string(reply.ip[0]));
    }
    void SetModeApplication() override
    {
        calls.push_back("mode app");
    }
    void RaiseRefresh() override
    {
        calls.push_back("refresh");
    }
};

// Follows the wake-up state through one life of the queue: closed, open, batch taken, at rest,
// busy again, closed. A push returns true only when the caller has to wake the window's thread.
TEST(RenderQueue, DropsWhileClosedAndWakesOncePerBatch)
{
    RenderQueue queue;
    const auto reply = Reply(1, 1);
    EXPECT_FALSE(queue.PushConfigReply(reply.data(), 104));  // closed at start
    EXPECT_TRUE(queue.Take().Empty());
    queue.Open();
    EXPECT_TRUE(queue.PushConfigReply(reply.data(), 104));
    const auto announce = Announce(2);
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 6));  // the batch is waiting already
    EXPECT_FALSE(queue.Take().Empty());
    // The window's thread comes back by itself while answers keep coming; the
    // wake-up is posted again only once it has found nothing and rested.
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 6));
    EXPECT_EQ(queue.Take().arrivals, 1u);
    EXPECT_EQ(queue.Take().arrivals, 0u);
    // False means that nothing was waiting and the consumer is now at rest, so the next push has
    // to ask for a wake-up again.
    EXPECT_FALSE(queue.Rest());
    EXPECT_TRUE(queue.PushAnnounce(announce.data(), 6));  // a new batch
    // An arrival between the last look and the rest is the resting side's to render.
    EXPECT_EQ(queue.Take().arrivals, 1u);
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 6));
    // True means that an announcement came in before the rest. The consumer counts as still awake
    // and must take again, which is why the next push asks for no wake-up.
    EXPECT_TRUE(queue.Rest());
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 6));
    queue.Close();
    // Two announcements were waiting when the queue closed; closing drops them instead of leaving
    // them for a last Take.
    EXPECT_TRUE(queue.Take().Empty());
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 6));
}

TEST(RenderQueue, TakesAtMostTheSliceInArrivalOrder)
{
    RenderQueue queue;
    queue.Open();
    for (std::uint8_t i = 1; i <= 5; ++i) {
        const auto announce = Announce(i);
        queue.PushAnnounce(announce.data(), 6);
        const auto reply = Reply(static_cast<std::uint8_t>(100 + i), 1);
        queue.PushConfigReply(reply.data(), 104);
    }
    std::vector<int> order;
    // Ten arrivals in slices of at most three need four takes: 3, 3, 3 and 1.
    for (int slice = 0; slice < 4; ++slice) {
        const RenderBatch batch = queue.Take(3);
        EXPECT_LE(batch.arrivals, 3u);
        for (const LineCandidate& line : batch.lines)
            order.push_back(line.address[3]);
    }
    // All ten addresses differ, so each arrival yields a line, and the announcements and replies
    // come out interleaved just as they were pushed.
    EXPECT_EQ(order, (std::vector<int>{1, 101, 2, 102, 3, 103, 4, 104, 5, 105}));
    EXPECT_FALSE(queue.Waiting());
}

TEST(RenderQueue, RejectsShortDatagrams)
{
    RenderQueue queue;
    queue.Open();
    const auto reply = Reply(1, 1);
    const auto announce = Announce(1);
    // A push also returns false when a wake-up is already due, so the result alone doesn't prove a
    // rejection; the empty Take below does.
    EXPECT_FALSE(queue.PushConfigReply(reply.data(), 23));
    EXPECT_FALSE(queue.PushAnnounce(announce.data(), 5));
    EXPECT_TRUE(queue.Take().Empty());
}

TEST(RenderQueue, KeepsFirstSightingsAndTheLastRenderingReply)
{
    RenderQueue queue;
    queue.Open();
    const auto a5 = Announce(5);
    const auto r5 = Reply(5, 1);
    const auto r6 = Reply(6, 0);
    const auto r7 = Reply(7, 2);  // changes no member
    queue.PushAnnounce(a5.data(), 6);
    queue.PushConfigReply(r5.data(), 104);
    queue.PushConfigReply(r6.data(), 104);
    queue.PushConfigReply(r7.data(), 104);
    const RenderBatch batch = queue.Take();
    // Four arrivals give three lines: address 5 is announced and then replies, and just its first
    // sighting is kept, as an application line.
    ASSERT_EQ(batch.lines.size(), 3u);
    EXPECT_EQ(batch.lines[0].address[3], 5);
    EXPECT_TRUE(batch.lines[0].isApp);
    EXPECT_EQ(batch.lines[1].address[3], 6);
    EXPECT_EQ(batch.lines[2].address[3], 7);
    ASSERT_TRUE(batch.lastReply.has_value());
    // The reply from 7 came last, but its flag 2 renders no values. It gets a line and leaves the
    // reply from 6 as the one to show.
    EXPECT_EQ(batch.lastReply->ip, (Octets{10, 0, 0, 6}));
    EXPECT_TRUE(batch.anyReply);
}

struct ApplyCase {
    const char* description;
    // Last octets that already have a line before the batch is applied.
    std::set<std::uint8_t> listedBefore;
    std::vector<std::pair<char, std::uint8_t>> events;  // 'a' announce, 'r' settings reply
    std::vector<std::string> calls;
};

// GoogleTest finds this overload by argument type and prints the description for a case instead of
// the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* out)
{
    *out << c.description;
}

class ApplyBatchTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyBatchTest, RendersTheEndState)
{
    const ApplyCase& c = GetParam();
    RenderQueue queue;
    queue.Open();
    for (const auto& [kind, last] : c.events) {
        if (kind == 'a') {
            const auto message = Announce(last);
            queue.PushAnnounce(message.data(), 6);
        } else {
            const auto reply = Reply(last, 1);
            queue.PushConfigReply(reply.data(), 104);
        }
    }
    // The recorder starts with the lines listed earlier, so ApplyBatch can tell a new address from
    // a known one.
    Recorder recorder;
    recorder.listed = c.listedBefore;
    ApplyBatch(queue.Take(), recorder);
    EXPECT_EQ(recorder.calls, c.calls) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyBatchTest,
    ::testing::Values(ApplyCase{"nothing", {}, {}, {}},
                      ApplyCase{"a listed address adds nothing, raises nothing", {4}, {{'a', 4}}, {}},
                      ApplyCase{"a new line sets the mode word", {}, {{'a', 4}}, {"add 4 app", "mode app", "refresh"}},
                      ApplyCase{"a reply's own line does not override its mode",
                                {},
                                {{'r', 4}},
                                {"add 4 settings", "show 10", "refresh"}},
                      ApplyCase{"a new line after the reply sets the mode word after it",
                                {},
                                {{'r', 4}, {'a', 5}},
                                {"add 4 settings", "add 5 app", "show 10", "mode app", "refresh"}},
                      ApplyCase{"a repeat after the reply is no new line",
                                {},
                                {{'a', 5}, {'r', 4}, {'a', 5}},
                                {"add 5 app", "add 4 settings", "show 10", "refresh"}},
                      ApplyCase{"a listed address after the reply leaves its mode",
                                {5},
                                {{'r', 4}, {'a', 5}},
                                {"add 4 settings", "show 10", "refresh"}}));

}  // namespace
}  // namespace orvel
