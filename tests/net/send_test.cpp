// SPDX-License-Identifier: MIT
// The four sends: what goes on the wire, and each failure's line and result.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "net/address_readings.h"
#include "net/udps.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "tests/support/fake_sys.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kBroadcasts[] = {"192.168.1.255", "10.255.255.255", "172.16.15.255"};

// A transport over the fake system, built on the first call of Transport(). Tests compare the
// fake's open sockets with receiveSockets after a send: the two are equal when the send has closed
// the socket it opened for itself.
class Sends : public testing::Test {
protected:
    // eth0 has two addresses and so two entries: a broadcast goes out once per address, not once
    // per adapter. The table must be set before Transport() builds the UDPs.
    Sends()
    {
        fake.adapters = {{"eth0", "192.168.1.10", "255.255.255.0"},
                         {"eth0", "10.0.0.5", "255.0.0.0"},
                         {"eth1", "172.16.5.4", "255.255.240.0"}};
    }

    // Builds the transport once and then hands out the same one, without clearing the records
    // again. A test that needs another adapter table must change it before the first call.
    UDPs& Transport()
    {
        if (!udps) {
            udps = std::make_unique<UDPs>(nullptr);
            // The constructor's sockets stay open for the transport's life, so they are the
            // baseline and not a leak.
            receiveSockets = fake.OpenSockets();
            fake.ClearRecords();
            // Dropping the constructor's own options lets a test read the list as what the send
            // alone has set.
            fake.options.clear();
        }
        return *udps;
    }

    // A request with its last byte set, so that a send that stopped short of the end would show.
    static ConfigPacket Packet()
    {
        ConfigPacket packet = MakeSetMacRequest({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        // Index 103 is the last of the packet's 104 bytes.
        packet[103] = 0x77;
        return packet;
    }

    // Members are destroyed in reverse order: udps goes first, while the fake is still installed
    // and alive to take its closes. Moving udps above these two would break that.
    FakeSys fake;
    ScopedFakeSys installed{fake};
    std::unique_ptr<UDPs> udps;
    std::size_t receiveSockets = 0;
};

TEST_F(Sends, BroadcastRequestGoesWholeToEveryEntryInOrder)
{
    const ConfigPacket packet = Packet();
    EXPECT_EQ(Transport().SendBroadcastRequest(packet), 0);
    const std::vector<SentDatagram> sent = fake.Sends();
    // An assertion and not an expectation, because the loop indexes kBroadcasts by the number of
    // sends.
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t j = 0; j < sent.size(); ++j) {
        EXPECT_EQ(sent[j].destination, kBroadcasts[j]);
        EXPECT_EQ(sent[j].port, PORT_BOOT_DEVICE);
        EXPECT_TRUE(sent[j].broadcastEnabled);
        EXPECT_EQ(sent[j].bytes, Bytes(packet.begin(), packet.end()));
    }
    EXPECT_TRUE(fake.Logs().empty());
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

TEST_F(Sends, RequestGoesToOneAddressWithoutBroadcastPermission)
{
    const ConfigPacket packet = Packet();
    EXPECT_EQ(Transport().SendRequest("192.168.1.20", packet), 0);
    const std::vector<SentDatagram> sent = fake.Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, "192.168.1.20");
    EXPECT_EQ(sent[0].port, PORT_BOOT_DEVICE);
    EXPECT_FALSE(sent[0].broadcastEnabled);
    EXPECT_EQ(sent[0].bytes.size(), 104u);
    // No option at all is set on a unicast socket, so the permission is not even asked for and
    // refused.
    EXPECT_TRUE(fake.options.empty());
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

// The attempt is in the fake's list although the call gives -1: here the datagram reached the fake
// with its destination and was then refused, unlike a fault injected into SendTo, which leaves no
// entry.
TEST_F(Sends, TextThatIsNoAddressBecomesAllOnes)
{
    EXPECT_EQ(Transport().SendRequest("--", Packet()), -1) << "refused without the broadcast permission";
    const std::vector<SentDatagram> sent = fake.Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, "255.255.255.255");
    EXPECT_FALSE(sent[0].broadcastEnabled);
}

// Three calls make five datagrams: entry 0 is the first unicast, 1 to 3 are the broadcast to each
// table entry, and 4 is the frame full of escapes.
TEST_F(Sends, FramedSendsPutTheEncodedFrameOnTheWire)
{
    const std::uint8_t toSettings[] = {MSG_APP_TO_SETTINGS};
    EXPECT_EQ(Transport().SendAppRequest("10.0.0.9", toSettings, 1), 0);
    const AppDiscoverMessage discover = MakeAppDiscover();
    EXPECT_EQ(Transport().SendAppBroadcast(discover.data(), APP_DISCOVER_SIZE), 0);
    // The longest payload made of the byte that must itself be escaped, which gives the longest
    // frame possible.
    const Bytes escapes(FRAME_MAX_PAYLOAD, FRAME_ESCAPE);
    EXPECT_EQ(Transport().SendAppRequest("10.0.0.9", escapes.data(), FRAME_MAX_PAYLOAD), 0);

    const std::vector<SentDatagram> sent = fake.Sends();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].destination, "10.0.0.9");
    EXPECT_EQ(sent[0].port, PORT_APP_DEVICE);
    EXPECT_FALSE(sent[0].broadcastEnabled);
    EXPECT_EQ(sent[0].bytes, (Bytes{0x01, 0x18, 0x03}));
    // Start byte, message type 0x10 and zeros up to 105 bytes, then the end byte: 106 in all,
    // which is the 104-byte message plus its two frame bytes. Zeros need no escape, so the length
    // does not grow.
    Bytes discoverFrame{0x01, 0x10};
    discoverFrame.resize(105, 0x00);
    discoverFrame.push_back(0x03);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(sent[1 + j].destination, kBroadcasts[j]);
        EXPECT_EQ(sent[1 + j].port, PORT_APP_DEVICE);
        EXPECT_TRUE(sent[1 + j].broadcastEnabled);
        EXPECT_EQ(sent[1 + j].bytes, discoverFrame);
    }
    // 128 payload bytes, each sent as two, make 256; the start and end bytes bring it to 258.
    EXPECT_EQ(sent[4].bytes.size(), 258u);
    EXPECT_TRUE(fake.Logs().empty());
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

// Each send as a call that gives its result; the fixture's transport sends.
struct SendCase {
    // Used twice: as the suffix of the generated test's name, so it must be unique and a valid
    // identifier part, and as the function name expected in the log lines.
    const char* name;
    std::function<int(UDPs&)> send;
    // Decides which of the two narrower suites the case joins, by way of Only().
    bool broadcast;
};

std::vector<SendCase> AllSends()
{
    // Static, because the lambda that reads it runs long after this function has returned; it also
    // needs no capture then.
    static const std::uint8_t kToSettings[] = {MSG_APP_TO_SETTINGS};
    return {
        {"SendBroadcastRequest", [](UDPs& u) { return u.SendBroadcastRequest(MakeConfigRequest(OP_GET_CONFIG)); },
         true},
        {"SendRequest", [](UDPs& u) { return u.SendRequest("192.168.1.20", MakeConfigRequest(OP_COMMIT)); }, false},
        {"SendAppBroadcast",
         [](UDPs& u) {
             const AppDiscoverMessage discover = MakeAppDiscover();
             return u.SendAppBroadcast(discover.data(), APP_DISCOVER_SIZE);
         },
         true},
        {"SendAppRequest", [](UDPs& u) { return u.SendAppRequest("192.168.1.20", kToSettings, 1); }, false},
    };
}

// One byte over the limit. The broadcast logs a single line and not one per destination, so the
// refusal comes before the table is walked.
TEST_F(Sends, MessageOverOneHundredTwentyEightBytesIsRefused)
{
    const Bytes tooLong(FRAME_MAX_PAYLOAD + 1, 0x42);
    EXPECT_EQ(Transport().SendAppBroadcast(tooLong.data(), FRAME_MAX_PAYLOAD + 1), -1);
    EXPECT_EQ(Transport().SendAppRequest("192.168.1.20", tooLong.data(), FRAME_MAX_PAYLOAD + 1), -1);
    EXPECT_TRUE(fake.Sends().empty());
    EXPECT_EQ(fake.Logs(), (std::vector<std::string>{"MirkSocket::Send: Can't transpare message\n",
                                                     "MirkSocket::Send: Can't transpare message\n"}));
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

std::string SendFailure(const std::string& send, int error)
{
    return "Can't send message in func UDPs::" + send + ". ErrNo=" + std::to_string(error) + "\n";
}

// What the latest send was refused, as "10.255.255.255 101" ("none" for the socket).
std::vector<std::string> Refusals(const UDPs& u)
{
    std::vector<std::string> refusals;
    for (std::int32_t i = 0; i < u.m_refusals.count; ++i) {
        const UDPs::SendRefusal& r = u.m_refusals.list[i];
        refusals.push_back((r.to == 0 ? std::string("none") : FormatIpv4(OctetsOf(r.to))) + " " +
                           std::to_string(r.error));
    }
    return refusals;
}

using Said = std::vector<std::string>;

// The fixture has no parameter of its own, so the interface adds it. The two derived classes exist
// to give gtest separate suites: a test of EverySend is not run again for them.
class EverySend : public Sends, public testing::WithParamInterface<SendCase> {};
class BroadcastSend : public EverySend {};
class UnicastSend : public EverySend {};

TEST_P(EverySend, NoSocketMeansNothingSentAndMinusOne)
{
    UDPs& u = Transport();
    fake.Fail("OpenUdpSocket", 1, EMFILE);
    EXPECT_EQ(GetParam().send(u), -1);
    EXPECT_TRUE(fake.Sends().empty());
    EXPECT_EQ(fake.Logs(), std::vector<std::string>{"Can't create udp socket. Error code = 24"});
    EXPECT_EQ(Refusals(u), Said{std::string(GetParam().broadcast ? "none" : "192.168.1.20") + " 24"});
}

TEST_P(BroadcastSend, RefusedBroadcastPermissionMeansNothingSentAndMinusOne)
{
    UDPs& u = Transport();
    fake.Fail("SetOption", 1, EPERM);
    EXPECT_EQ(GetParam().send(u), -1);
    EXPECT_TRUE(fake.Sends().empty());
    EXPECT_EQ(fake.Logs(),
              std::vector<std::string>{"Can't set  SO_BROADCAST in func UDPs::" + std::string(GetParam().name) + "\n"});
    EXPECT_EQ(Refusals(u), Said{"none " + std::to_string(EPERM)});
    EXPECT_EQ(fake.OpenSockets(), receiveSockets) << "left its socket open";
}

TEST_P(BroadcastSend, OneRefusedDestinationIsLoggedAndTheOthersStillSent)
{
    UDPs& u = Transport();
    fake.Fail("SendTo", 2, 101);  // ENETUNREACH on Linux
    EXPECT_EQ(GetParam().send(u), 0) << "two networks took it";
    const std::vector<SentDatagram> sent = fake.Sends();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].destination, kBroadcasts[0]);
    EXPECT_EQ(sent[1].destination, kBroadcasts[2]);
    EXPECT_EQ(fake.Logs(), std::vector<std::string>{SendFailure(GetParam().name, 101)});
    EXPECT_EQ(Refusals(u), Said{"10.255.255.255 101"});
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
    fake.ClearFaults();
    EXPECT_EQ(GetParam().send(u), 0);
    EXPECT_EQ(Refusals(u), Said{}) << "each send begins anew";
}

TEST_P(BroadcastSend, EveryDestinationRefusedMeansMinusOne)
{
    UDPs& u = Transport();
    fake.inject = [](std::string_view call) { return call == "SendTo" ? 101 : 0; };
    EXPECT_EQ(GetParam().send(u), -1);
    EXPECT_EQ(fake.Logs(), std::vector<std::string>(3, SendFailure(GetParam().name, 101)))
        << "each destination tried and logged";
    EXPECT_EQ(Refusals(u), (Said{"192.168.1.255 101", "10.255.255.255 101", "172.16.15.255 101"}))
        << "every refused network kept";
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

TEST_P(BroadcastSend, EmptyTableSendsNothingAndLogsNothing)
{
    fake.adapters.clear();
    UDPs& u = Transport();
    EXPECT_EQ(GetParam().send(u), 0);
    EXPECT_TRUE(fake.Sends().empty());
    EXPECT_TRUE(fake.Logs().empty());
    EXPECT_EQ(Refusals(u), Said{});
    ASSERT_EQ(fake.options.size(), 1u) << "still prepares its socket";
    EXPECT_EQ(fake.options[0].option, sys::SocketOption::Broadcast);
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

TEST_P(UnicastSend, RefusedSendIsLoggedUnderItsOwnNameAndGivesMinusOne)
{
    UDPs& u = Transport();
    fake.Fail("SendTo", 1, EACCES);
    EXPECT_EQ(GetParam().send(u), -1);
    EXPECT_EQ(fake.Logs(), std::vector<std::string>{SendFailure(GetParam().name, EACCES)});
    EXPECT_EQ(Refusals(u), Said{"192.168.1.20 " + std::to_string(EACCES)});
    EXPECT_EQ(fake.OpenSockets(), receiveSockets);
}

// Keeps the order of AllSends(), and gives two cases for either value.
std::vector<SendCase> Only(bool broadcast)
{
    std::vector<SendCase> chosen;
    for (const SendCase& c : AllSends())
        if (c.broadcast == broadcast)
            chosen.push_back(c);
    return chosen;
}

std::string NameOf(const testing::TestParamInfo<SendCase>& info)
{
    return info.param.name;
}

// With these three lines each test of a suite runs once per case: 1 x 4 for EverySend, 4 x 2 for
// BroadcastSend and 1 x 2 for UnicastSend, 14 tests in all. A TEST_P without such a line would not
// run.
INSTANTIATE_TEST_SUITE_P(All, EverySend, testing::ValuesIn(AllSends()), NameOf);
INSTANTIATE_TEST_SUITE_P(Broadcast, BroadcastSend, testing::ValuesIn(Only(true)), NameOf);
INSTANTIATE_TEST_SUITE_P(Unicast, UnicastSend, testing::ValuesIn(Only(false)), NameOf);

}  // namespace
}  // namespace orvel::test
