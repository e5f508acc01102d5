// SPDX-License-Identifier: MIT
// The two receive loops, run on the test's thread over scripted datagrams:
// which datagrams reach the sink, that the rest leave the decoder alone, and
// how a burst is taken; and on threads of their own, a stop amid a flood.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/udps.h"
#include "protocol/app_messages.h"
#include "recording_sink.h"
#include "tests/support/fake_sys.h"

namespace orvel::test {
namespace {

constexpr std::size_t kBootThread = 0;
constexpr std::size_t kAppThread = 1;

Bytes Reply(std::size_t length, std::uint8_t opcode = OP_GET_CONFIG)
{
    Bytes reply(length);
    for (std::size_t i = 0; i < length; ++i)
        reply[i] = static_cast<std::uint8_t>(i * 7 + 3);
    if (length > 0)
        reply[0] = opcode;
    return reply;
}

// 192.168.1.20 announced: the octet 1 travels escaped.
const Bytes kAnnounce{0x01, 0x11, 0x00, 0x14, 0x1A, 0x41, 0xA8, 0xC0, 0x03};
const Bytes kAnnounceMessage{0x11, 0x00, 0x14, 0x01, 0xA8, 0xC0};
const Bytes kOtherAnnounce{0x01, 0x11, 0x00, 0x15, 0x02, 0xA8, 0xC0, 0x03};
const Bytes kOtherAnnounceMessage{0x11, 0x00, 0x15, 0x02, 0xA8, 0xC0};

Bytes Padded(Bytes datagram, std::size_t length, std::uint8_t fill)
{
    datagram.resize(length, fill);
    return datagram;
}

class ReceiveThreads : public testing::Test {
protected:
    ReceiveThreads() : udps(&sink) {}

    // Feeds the datagrams to one loop, which ends when they are gone.
    void Run(std::size_t thread, const std::vector<Bytes>& datagrams)
    {
        for (const Bytes& d : datagrams)
            fake.Deliver(thread == kBootThread ? PORT_BOOT_HOST : PORT_APP_HOST, d);
        fake.RunThread(thread);
    }

    FakeSys fake;
    ScopedFakeSys installed{fake};
    RecordingSink sink;
    UDPs udps;
};

TEST_F(ReceiveThreads, BootHandsOnRepliesOfTwentyFourToTwoHundredFiftySixBytes)
{
    const struct {
        Bytes datagram;
        bool delivered;
        const char* why;
    } cases[] = {
        {Reply(104), true, "a configuration reply"},
        {Reply(24), true, "just the fields that are read"},
        {Reply(256), true, "fills the buffer exactly"},
        {Reply(23), false, "lacks the address bytes"},
        {Reply(0), false, "empty"},
        {Reply(1), false, "the opcode alone"},
        {Reply(257), false, "longer than the buffer"},
        {Reply(1400), false, "far longer than the buffer"},
        {Reply(104, OP_PRESENCE), false, "a presence reply"},
        {Reply(104, 0x00), false, "any other first byte"},
    };
    std::vector<Bytes> datagrams;
    std::vector<Bytes> expected;
    for (const auto& c : cases) {
        datagrams.push_back(c.datagram);
        if (c.delivered)
            expected.push_back(c.datagram);
    }
    Run(kBootThread, datagrams);
    EXPECT_EQ(sink.Replies(), expected);
    EXPECT_TRUE(sink.Announces().empty());
    EXPECT_TRUE(fake.Logs().empty()) << "a receive failure ends the loop silently";
    ASSERT_FALSE(fake.receiveSockets.empty());
    for (const sys::SocketHandle socket : fake.receiveSockets)
        EXPECT_EQ(socket, udps.m_sockBoot.handle());
}

TEST_F(ReceiveThreads, AppHandsOnTheFirstAnnouncementOfADatagram)
{
    Bytes two = kAnnounce;
    two.insert(two.end(), kOtherAnnounce.begin(), kOtherAnnounce.end());
    Run(kAppThread, {kAnnounce, two});
    EXPECT_EQ(sink.Announces(), (std::vector<Bytes>{kAnnounceMessage, kAnnounceMessage}));
    EXPECT_TRUE(sink.Replies().empty());
    constexpr auto kApp = ReplySink::Channel::App;
    EXPECT_EQ(sink.BatchEnds(), (std::vector<RecordingSink::BatchEnd>{{kApp, 0, 2}, {kApp, 0, 2, true}}));
    for (const sys::SocketHandle socket : fake.receiveSockets)
        EXPECT_EQ(socket, udps.m_sockApp.handle());
}

TEST_F(ReceiveThreads, AppDropsWhatIsNoAnnouncementWithoutTouchingTheDecoder)
{
    const struct {
        Bytes datagram;
        const char* why;
    } dropped[] = {
        {{}, "empty"},
        {{0x01}, "one byte, though the buffer still holds 0x11 in byte 1"},
        {{0x01, 0x10, 0x00, 0x03}, "another message type"},
        {{0x11, 0x00, 0x14, 0x01, 0xA8, 0xC0}, "an unframed announcement"},
        {{0x05, 0x01, 0x11, 0x00, 0x14, 0x02, 0xA8, 0xC0, 0x03}, "a frame behind a stray byte"},
        {Padded({0x01, 0x11, 0x00}, 300, 0x20), "longer than the buffer, its end cut off"},
        {Padded(kAnnounce, 257, 0x00), "longer than the buffer, though its frame fits"},
    };
    for (const auto& d : dropped) {
        Run(kAppThread, {kAnnounce, d.datagram, kOtherAnnounce});
        const std::vector<Bytes> got = sink.Announces();
        ASSERT_EQ(got.size(), 2u) << d.why;
        EXPECT_EQ(got[0], kAnnounceMessage) << d.why;
        EXPECT_EQ(got[1], kOtherAnnounceMessage) << d.why;
        EXPECT_EQ(udps.m_codec.decodeState, WAIT_START) << d.why;
        EXPECT_EQ(udps.m_codec.decodeCount, 0) << d.why;
        EXPECT_EQ(udps.m_codec.strayStartCount, 0) << d.why;
        EXPECT_EQ(udps.m_codec.overflowCount, 0) << d.why;
        sink.Clear();
    }
}

TEST_F(ReceiveThreads, AppTakesADatagramOfExactlyTwoHundredFiftySixBytes)
{
    Run(kAppThread, {Padded(kAnnounce, 256, 0x00)});
    EXPECT_EQ(sink.Announces(), std::vector<Bytes>{kAnnounceMessage});
}

TEST_F(ReceiveThreads, AppDropsAMessageTooShortToNameADevice)
{
    Run(kAppThread, {{0x01, 0x11, 0x03}, {0x01, 0x11, 0x00, 0x14, 0x02, 0xA8, 0x03}, kAnnounce});
    EXPECT_EQ(sink.Announces(), std::vector<Bytes>{kAnnounceMessage});
}

// Each datagram is decoded on its own: one that ends inside a frame, or that
// holds garbage after a start, loses itself and no later announcement.
TEST_F(ReceiveThreads, AppDecodesEachDatagramOnItsOwn)
{
    const Bytes leftOpen[] = {
        {0x01, 0x11, 0x00, 0x14},                    // no end byte
        {0x01, 0x11, 0x00, 0x14, 0x1A},              // ends on an escape
        Padded({0x01, 0x11}, 200, 0x42),             // 198 bytes of payload, over the limit
        {0x01, 0x11, 0x00, 0x14, 0x02, 0xA8, 0x03},  // complete but too short
    };
    for (const Bytes& bad : leftOpen) {
        Run(kAppThread, {bad, kAnnounce, bad, kOtherAnnounce});
        EXPECT_EQ(sink.Announces(), (std::vector<Bytes>{kAnnounceMessage, kOtherAnnounceMessage}))
            << bad.size() << " bytes";
        EXPECT_EQ(udps.m_codec.strayStartCount, 0) << "no frame was cut off by the next datagram's start";
        sink.Clear();
    }
}

// A burst at line rate: the first batch wakes the thread, the rest is looked
// for without going back to a blocking wait, each batch is passed on whole,
// and the sink hears of the quiet before the thread blocks again.
TEST_F(ReceiveThreads, ABurstLongerThanABatchIsHandedOnWholeInOrderWithoutWaitingAgain)
{
    std::vector<Bytes> burst;
    for (int i = 0; i < 150; ++i) {
        Bytes reply = Reply(104);
        reply[1] = static_cast<std::uint8_t>(i);
        burst.push_back(reply);
    }
    Run(kBootThread, burst);
    EXPECT_EQ(sink.Replies(), burst);
    using End = RecordingSink::BatchEnd;
    constexpr auto kBoot = ReplySink::Channel::Boot;
    EXPECT_EQ(sink.BatchEnds(),
              (std::vector<End>{{kBoot, 64, 0}, {kBoot, 128, 0}, {kBoot, 150, 0}, {kBoot, 150, 0, true}}))
        << "the quiet comes once, after the burst, before the thread waits again";
    EXPECT_EQ(fake.receiveSockets.size(), 2u)
        << "one blocking receive for the burst, one after it (which ends the loop)";
}

// Each datagram the sink takes brings the next, as a flood that never leaves
// the queue empty would, up to a bound that ends a loop blind to the stop.
class Flood : public ReplySink {
public:
    static constexpr int kBound = 200000;
    explicit Flood(FakeSys& fake) : m_fake(fake) {}
    void OnConfigDatagram(const std::uint8_t*, int) override
    {
        Next(PORT_BOOT_HOST, Reply(104));
    }
    void OnAppAnnounce(const std::uint8_t*, int) override
    {
        Next(PORT_APP_HOST, kAnnounce);
    }
    std::atomic<int> taken{0};

private:
    void Next(std::uint16_t port, const Bytes& datagram)
    {
        if (++taken < kBound)
            m_fake.Deliver(port, datagram);
    }
    FakeSys& m_fake;
};

TEST(ReceiveStop, AStopAmidAFloodEndsBothThreadsAtOnce)
{
    FakeSys fake;
    fake.runThreads = true;
    ScopedFakeSys installed{fake};
    Flood flood(fake);
    auto udps = std::make_unique<UDPs>(&flood);
    fake.Deliver(PORT_BOOT_HOST, Reply(104));
    fake.Deliver(PORT_APP_HOST, kAnnounce);
    for (int i = 0; i < 10000 && flood.taken < 2000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(flood.taken, 2000) << "the flood never got going";
    udps.reset();  // shuts both sockets and joins both threads
    EXPECT_LT(flood.taken, Flood::kBound) << "the threads ran on until the flood ended";
}

TEST(ReceiveWithoutSink, DatagramsAreDropped)
{
    FakeSys fake;
    ScopedFakeSys installed{fake};
    UDPs udps(nullptr);
    fake.Deliver(PORT_BOOT_HOST, Reply(104));
    fake.RunThread(kBootThread);
    fake.Deliver(PORT_APP_HOST, {0x01, 0x11, 0x00, 0x14});  // left open, it would cut off the next frame
    fake.RunThread(kAppThread);
    EXPECT_EQ(udps.m_codec.decodeState, WAIT_START);
    EXPECT_EQ(fake.receiveSockets.size(), 4u) << "each loop took its datagram and then ended";
}

}  // namespace
}  // namespace orvel::test
