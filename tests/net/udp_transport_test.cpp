// SPDX-License-Identifier: MIT
// The transport over real UDP between a host and a device namespace.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host_network.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "tests/support/udp_endpoint.h"

namespace orvel::test {
namespace {

// Runs the transport against real UDP sockets, with the UDPs in a host network namespace and the
// test's endpoints in a device one. Outgoing tests open the device endpoints, send from inside the
// host namespace and compare what arrived. Incoming tests give the transport a recording sink,
// send to its two ports and wait for the sink, because delivery happens on the transport's receive
// threads. Most also check the log, where an unexpected error would show.
constexpr int kWaitMs = 2000;
constexpr int kQuietMs = 150;

class UdpTransport : public HostNetwork {};

// A valid reply whose address ends in lastOctet, so that replies can be told apart in the sink.
Bytes Reply(std::uint8_t lastOctet)
{
    DeviceConfig config;
    config.ip = {10, 77, 1, lastOctet};
    const ConfigPacket reply = EncodeConfigReply(config);
    return Bytes(reply.begin(), reply.end());
}

// 10.77.1.9 announced.
const Bytes kAnnounce{0x01, 0x11, 0x00, 0x09, 0x1A, 0x41, 0x4D, 0x0A, 0x03};
// What the sink gets for kAnnounce: the frame bytes are gone and the address stands last octet
// first, 9, 1, 77, 10. The octet 1 equals the start byte, so on the wire it travels as 0x1A 0x41,
// that is 0x01 with 0x40 added. Six message bytes, one escape and two frame bytes make the nine
// above.
const Bytes kAnnounceMessage{0x11, 0x00, 0x09, 0x01, 0x4D, 0x0A};

// Both device endpoints are open before anything is sent, since UDP keeps nothing for a port
// nobody has bound.
TEST_F(UdpTransport, BroadcastsReachTheDeviceInTableOrder)
{
    UdpEndpoint boot(lab, device, PORT_BOOT_DEVICE);
    UdpEndpoint app(lab, device, PORT_APP_DEVICE);
    ASSERT_TRUE(boot.Ok()) << boot.Error();
    ASSERT_TRUE(app.Ok()) << app.Error();
    UDPs* udps = MakeTransport(nullptr);
    ASSERT_EQ(udps->m_nAddrCount, 2);
    EXPECT_STREQ(udps->m_localAddrText[0], kHostAddress);
    EXPECT_STREQ(udps->m_bcastAddrText[0], "10.77.1.255");
    EXPECT_STREQ(udps->m_localAddrText[1], kHostAddress2);
    EXPECT_STREQ(udps->m_bcastAddrText[1], "10.77.2.255");

    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    const AppDiscoverMessage discover = MakeAppDiscover();
    // A send opens its own socket, and a socket belongs to the namespace of the thread that opens
    // it, so the calls must run in the host namespace.
    InHost([&] {
        EXPECT_EQ(udps->SendBroadcastRequest(query), 0);
        EXPECT_EQ(udps->SendAppBroadcast(discover.data(), APP_DISCOVER_SIZE), 0);
    });

    const std::vector<ReceivedDatagram> queries = boot.ReceiveAll(kQuietMs);
    // Two table entries, two datagrams; the checks below index both.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].to, "10.77.1.255");
    EXPECT_EQ(queries[1].to, "10.77.2.255");
    for (const ReceivedDatagram& d : queries) {
        EXPECT_EQ(d.bytes, Bytes(query.begin(), query.end()));
        EXPECT_NE(d.fromPort, PORT_BOOT_HOST) << "sent from a socket of its own";
    }
    const std::vector<ReceivedDatagram> discovers = app.ReceiveAll(kQuietMs);
    ASSERT_EQ(discovers.size(), 2u);
    EXPECT_EQ(discovers[0].to, "10.77.1.255");
    EXPECT_EQ(discovers[1].to, "10.77.2.255");
    for (const ReceivedDatagram& d : discovers) {
        // 104 message bytes plus the start and end bytes.
        ASSERT_EQ(d.bytes.size(), 106u);
        EXPECT_EQ(d.bytes.front(), FRAME_START);
        EXPECT_EQ(d.bytes[1], MSG_APP_DISCOVER);
        EXPECT_EQ(d.bytes.back(), FRAME_END);
    }
    EXPECT_TRUE(sys->Logs().empty());
}

TEST_F(UdpTransport, UnicastsReachTheOneDevice)
{
    UdpEndpoint boot(lab, device, PORT_BOOT_DEVICE);
    UdpEndpoint app(lab, device, PORT_APP_DEVICE);
    ASSERT_TRUE(boot.Ok() && app.Ok()) << boot.Error() << app.Error();
    UDPs* udps = MakeTransport(nullptr);
    const ConfigPacket commit = MakeConfigRequest(OP_COMMIT);
    const std::uint8_t toSettings[] = {MSG_APP_TO_SETTINGS};
    InHost([&] {
        EXPECT_EQ(udps->SendRequest(kDeviceAddress2, commit), 0);
        EXPECT_EQ(udps->SendAppRequest(kDeviceAddress, toSettings, 1), 0);
    });

    const std::optional<ReceivedDatagram> request = boot.Receive(kWaitMs);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->to, kDeviceAddress2);
    // The send binds no source address; the kernel picks the one on the destination's network,
    // which is the host's second.
    EXPECT_EQ(request->from, kHostAddress2);
    EXPECT_EQ(request->bytes, Bytes(commit.begin(), commit.end()));
    const std::optional<ReceivedDatagram> frame = app.Receive(kWaitMs);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->to, kDeviceAddress);
    EXPECT_EQ(frame->bytes, (Bytes{0x01, 0x18, 0x03}));
    EXPECT_TRUE(sys->Logs().empty());
}

// Covers both ways a reply can arrive, unicast and broadcast, and that an announcement is handed
// on without its framing.
TEST_F(UdpTransport, RepliesAndAnnouncementsReachTheSink)
{
    RecordingSink* sink = MakeSink();
    MakeTransport(sink);
    UdpEndpoint peer(lab, device, 0);
    ASSERT_TRUE(peer.Ok() && peer.EnableBroadcast()) << peer.Error();

    ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_BOOT_HOST, Reply(20)));
    ASSERT_TRUE(peer.SendTo("10.77.2.255", PORT_BOOT_HOST, Reply(21)));  // broadcast replies need no option
    ASSERT_TRUE(peer.SendTo(kHostAddress2, PORT_APP_HOST, kAnnounce));
    // Waiting comes before comparing, as the receive threads fill the sink at their own pace.
    ASSERT_TRUE(sink->WaitReplies(2));
    ASSERT_TRUE(sink->WaitAnnounces(1));
    EXPECT_EQ(sink->Replies(), (std::vector<Bytes>{Reply(20), Reply(21)}));
    EXPECT_EQ(sink->Announces(), std::vector<Bytes>{kAnnounceMessage});
    EXPECT_TRUE(sys->Logs().empty());
}

TEST_F(UdpTransport, MalformedDatagramsAreDroppedAndTheNextValidOneDelivered)
{
    RecordingSink* sink = MakeSink();
    MakeTransport(sink);
    UdpEndpoint peer(lab, device, 0);
    ASSERT_TRUE(peer.Ok()) << peer.Error();

    Bytes longReply = Reply(1);
    // The first 104 bytes are a valid reply, so this catches a receiver that cuts a long datagram
    // to size and accepts it.
    longReply.resize(300, 0x55);
    Bytes longAnnounce{0x01, 0x11, 0x00};
    longAnnounce.resize(300, 0x20);  // its end byte would lie past the buffer
    // Too short, too long, empty, the right length but the wrong content, and a single byte.
    const std::vector<Bytes> bootJunk{Bytes(23, OP_GET_CONFIG), longReply, {}, Bytes(104, OP_PRESENCE), {0x42}};
    // {0x01} right behind {0x01, 0x11, 0x03}: the buffer still holds 0x11 in byte 1.
    const std::vector<Bytes> appJunk{longAnnounce, {0x01, 0x11, 0x03}, {0x01}, {}, {0x01, 0x10, 0x00, 0x03}, {0x7F}};

    // Each junk datagram is followed by a valid one; one socket keeps the
    // order, so when the valid one is in, the junk before it has been seen.
    std::vector<Bytes> replies;
    // Waiting in each round ties a loss to the junk just sent, which the message names by its
    // size.
    for (const Bytes& junk : bootJunk) {
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_BOOT_HOST, junk));
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_BOOT_HOST, Reply(30)));
        replies.push_back(Reply(30));
        ASSERT_TRUE(sink->WaitReplies(replies.size())) << "after junk of " << junk.size() << " bytes";
    }
    std::vector<Bytes> announces;
    for (const Bytes& junk : appJunk) {
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_APP_HOST, junk));
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_APP_HOST, kAnnounce));
        announces.push_back(kAnnounceMessage);
        ASSERT_TRUE(sink->WaitAnnounces(announces.size())) << "after junk of " << junk.size() << " bytes";
    }
    // Whole lists are compared, so one junk datagram handed to the sink would show as an extra
    // entry.
    EXPECT_EQ(sink->Replies(), replies);
    EXPECT_EQ(sink->Announces(), announces);
}

// Any host may send port 50025 a datagram that ends inside a frame; the
// device whose announcement comes next must still be listed.
TEST_F(UdpTransport, EveryDeviceIsTakenAmidTruncatedAndGarbageDatagrams)
{
    // A multiple of 100, so that the last pacing step falls on the last device.
    constexpr int kDevices = 1000;
    RecordingSink* sink = MakeSink();
    MakeTransport(sink);
    UdpEndpoint peer(lab, device, 0);
    ASSERT_TRUE(peer.Ok()) << peer.Error();
    // Taken in turn, each of the five comes before 200 of the announcements.
    const std::vector<Bytes> bad{
        {0x01, 0x11, 0x0A, 0x00},              // a frame without its end
        {0x01, 0x11, 0x00, 0x14, 0x1A},        // ends on an escape
        {0x01, 0x11, 0x42, 0x42, 0x01, 0x11},  // a start inside, no end
        Bytes(120, 0x01),                      // starts only
        {0x01, 0x11, 0x00, 0x14, 0x02, 0x03},  // complete, too short to name a device
    };
    std::set<Bytes> expected;
    for (int i = 0; i < kDevices; ++i) {
        const Octets address{10, 78, static_cast<std::uint8_t>(i / 250), static_cast<std::uint8_t>(1 + i % 250)};
        const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{address});
        std::int32_t frameLength = 0;
        FrameCodec codec;
        codec.Init();
        const std::uint8_t* frame = codec.Encode(message.data(), APP_ANNOUNCE_MIN_SIZE, &frameLength);
        // The bad datagram goes right before the valid one from the same socket, so any decoder
        // state it left behind would meet that announcement.
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_APP_HOST, bad[static_cast<std::size_t>(i) % bad.size()]));
        ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_APP_HOST, Bytes(frame, frame + frameLength)));
        expected.insert(Bytes(message.begin(), message.end()));
        // Paced, so the test is about decoding and not about the kernel's queue.
        if (i % 100 == 99) {
            // At most 200 datagrams, 100 of them bad, are on their way before the sender stops for
            // the sink.
            ASSERT_TRUE(sink->WaitAnnounces(expected.size()))
                << expected.size() - sink->Announces().size() << " missing";
        }
    }
    ASSERT_TRUE(sink->WaitAnnounces(kDevices));
    const std::vector<Bytes> got = sink->Announces();
    // The count rules out duplicates and extras, which the comparison of sets below would hide.
    EXPECT_EQ(got.size(), static_cast<std::size_t>(kDevices));
    EXPECT_EQ(std::set<Bytes>(got.begin(), got.end()), expected);
}

// The first transport holds both host ports. The second loses receiving but not sending, because a
// send uses a fresh socket and not the bound one.
TEST_F(UdpTransport, SecondTransportCannotBindButStillSends)
{
    MakeTransport(MakeSink());
    ASSERT_TRUE(sys->Logs().empty());
    UdpEndpoint boot(lab, device, PORT_BOOT_DEVICE);
    ASSERT_TRUE(boot.Ok()) << boot.Error();

    UDPs* second = MakeTransport(MakeSink());
    // A single line: construction stops at the first failed bind, so the APP port is never tried.
    // 98 is EADDRINUSE on Linux.
    EXPECT_EQ(sys->Logs(), std::vector<std::string>{"Can't bind udp BOOT socket. Error code = 98"});
    EXPECT_FALSE(second->m_sockApp.valid()) << "construction ends at the BOOT bind";
    // 0 means that no receive thread was started.
    EXPECT_EQ(second->m_dwBootThreadId, 0u);

    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    InHost([&] { EXPECT_EQ(second->SendRequest(kDeviceAddress, query), 0); });
    const std::optional<ReceivedDatagram> request = boot.Receive(kWaitMs);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes.size(), 104u);
}

// The real counterpart of the fake's refusal in the send tests: here the kernel itself gives the
// error, and the result and log line follow from it.
TEST_F(UdpTransport, TextThatIsNoAddressIsRefusedByTheKernel)
{
    UDPs* udps = MakeTransport(nullptr);
    InHost([&] { EXPECT_EQ(udps->SendRequest("--", MakeConfigRequest(OP_GET_CONFIG)), -1); });
    // "--" reads as 255.255.255.255, refused without SO_BROADCAST (EACCES).
    EXPECT_EQ(sys->Logs(), std::vector<std::string>{"Can't send message in func UDPs::SendRequest. ErrNo=13\n"});
}

}  // namespace
}  // namespace orvel::test
