// SPDX-License-Identifier: MIT
// The real orvel_devsim in a private namespace pair: what it puts on the
// wire, and that a committed address really moves the device.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "device_replies.h"
#include "engine_fixture.h"
#include "protocol/ports.h"
#include "tests/support/child_process.h"
#include "tests/support/netns_lab.h"
#include "protocol/app_messages.h"
#include "tests/support/udp_endpoint.h"

namespace orvel::devsim {
namespace {

using orvel::test::NetnsLab;
using orvel::test::ReceivedDatagram;
using test::Bytes;
using test::DiscoverFrame;
using test::Frame;
using test::Packet;
using WireEndpoint = orvel::test::UdpEndpoint;

// Bounds the wait for an answer that has to come.
constexpr int REPLY_WAIT_MS = 1000;
// How long a test listens to show that nothing, or nothing more, comes. It adds to the run time
// whenever the test passes.
constexpr int SILENCE_MS = 400;
// Handed to the simulator and also used by ModeChangesBothWays to time its probes, so both sides
// follow one value.
constexpr int TO_SETTINGS_DELAY_MS = 300;

// Splits each line at its first '=', so a value may itself contain one; lines without '=' are
// skipped and a repeated key keeps its last value. A file that does not exist yet gives an empty
// map, which lets StartSimulator poll before the first dump.
std::map<std::string, std::string> ReadState(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    return values;
}

/// host 10.9.1.1 on h0 -- veth -- d0 in the device namespace, which holds
/// 10.9.1.21 (settings mode) and 10.9.1.26 (application mode) as aliases.
class DevsimOnTheWire : public testing::Test {
protected:
    // The order matters: the link needs both namespaces, the second address needs the link, and
    // the endpoints open in the host namespace. A failed assertion ends SetUp early, and TearDown
    // still runs.
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvel-devsim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_host = m_lab.AddNamespace("host");
        m_device = m_lab.AddNamespace("device");
        ASSERT_GE(m_host, 0) << m_lab.Error();
        ASSERT_GE(m_device, 0) << m_lab.Error();
        ASSERT_TRUE(m_lab.Link(m_host, "h0", "10.9.1.1/24", m_device, "d0", "10.9.1.21/24")) << m_lab.Error();
        ASSERT_TRUE(m_lab.AddAddress(m_device, "d0", "10.9.1.26/24")) << m_lab.Error();
        // Answers go to fixed host ports, settings replies to one and announcements to the other,
        // so each endpoint is bound to the port where its answers arrive.
        m_boot = std::make_unique<WireEndpoint>(m_lab, m_host, PORT_BOOT_HOST);
        m_app = std::make_unique<WireEndpoint>(m_lab, m_host, PORT_APP_HOST);
        ASSERT_TRUE(m_boot->Ok()) << m_boot->Error();
        ASSERT_TRUE(m_app->Ok()) << m_app->Error();
        ASSERT_TRUE(m_boot->EnableBroadcast());
        ASSERT_TRUE(m_app->EnableBroadcast());
    }

    // The process is stopped before its directory goes, as it keeps its log and state there. A
    // test that has already reaped the simulator sets m_sim to -1 to skip the stop.
    void TearDown() override
    {
        if (m_sim > 0)
            m_lab.Stop(m_sim);
        std::filesystem::remove_all(m_dir);
    }

    /// outFd >= 0: the simulator's standard output and error.
    void StartSimulator(const std::vector<std::string>& extra = {}, int outFd = -1)
    {
        std::vector<std::string> argv{ORVEL_DEVSIM_PATH,
                                      "--iface",
                                      "d0",
                                      "--device",
                                      "ip=10.9.1.21/24,mac=02:00:00:00:01:21,gw=10.9.1.1,can=250",
                                      "--device",
                                      "ip=10.9.1.26/24,mode=app",
                                      "--to-settings-delay",
                                      std::to_string(TO_SETTINGS_DELAY_MS),
                                      "--log",
                                      m_dir + "/devsim.log",
                                      "--state",
                                      StatePath()};
        // Extra options come after the defaults. The pipe test passes a second --log and counts on
        // the later one taking effect.
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_sim = m_lab.Spawn(m_device, argv, outFd);
        ASSERT_GT(m_sim, 0) << m_lab.Error();
        // The first dump is written once both ports are bound.
        for (int i = 0; i < 200 && State().count("pid") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // After 200 rounds of 10 ms, about two seconds, the wait gives up. A missing key then
        // reads as an empty string through operator[], so the comparison fails with the message
        // and does not throw.
        ASSERT_EQ(State()["pid"], std::to_string(m_sim)) << "orvel_devsim did not come up";
    }

    std::string StatePath() const
    {
        return m_dir + "/devsim.state";
    }
    // Reads the file anew on each call, so two calls in a row may see different dumps.
    std::map<std::string, std::string> State() const
    {
        return ReadState(StatePath());
    }

    // Returns the first datagram to arrive on the settings port, whoever sent it, so a test has to
    // collect earlier replies before it asks again. An empty result means silence for waitMs. The
    // check is an EXPECT because ASSERT macros need a function that returns void.
    std::optional<ReceivedDatagram> AskConfig(const std::string& to, int waitMs = REPLY_WAIT_MS)
    {
        EXPECT_TRUE(m_boot->SendTo(to, PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_GET_CONFIG))));
        return m_boot->Receive(waitMs);
    }

    // Declared before the endpoints built from it: members are destroyed in reverse order, so the
    // lab outlives them.
    NetnsLab m_lab;
    int m_host = -1;
    int m_device = -1;
    // Above 0 only while there is a simulator for TearDown to stop.
    pid_t m_sim = -1;
    std::string m_dir;
    std::unique_ptr<WireEndpoint> m_boot;
    std::unique_ptr<WireEndpoint> m_app;
};

TEST_F(DevsimOnTheWire, ConfigurationReplyBytes)
{
    StartSimulator();
    const std::optional<ReceivedDatagram> reply = AskConfig("10.9.1.21");
    ASSERT_TRUE(reply) << "no configuration reply";
    EXPECT_EQ(reply->from, "10.9.1.21");
    // can=250 in the description travels as code 29, and /24 as the full mask. The whole packet is
    // compared, so a stray octet in any other position fails too.
    const DeviceConfig expected{.mac = {0x02, 0x00, 0x00, 0x00, 0x01, 0x21},
                                .mask = {255, 255, 255, 0},
                                .gateway = {10, 9, 1, 1},
                                .canSpeedCode = 29,
                                .modeFlag = MODE_FLAG_SETTINGS,
                                .ip = {10, 9, 1, 21}};
    EXPECT_EQ(reply->bytes, Packet(EncodeConfigReply(expected)));

    // A broadcast is answered by the settings-mode device alone.
    ASSERT_TRUE(m_boot->SendTo("10.9.1.255", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_PRESENCE))));
    // Collects for the whole silence period, since a single Receive would not notice a second
    // device answering.
    const std::vector<ReceivedDatagram> presence = m_boot->ReceiveAll(SILENCE_MS);
    ASSERT_EQ(presence.size(), 1u);
    EXPECT_EQ(presence[0].bytes, Packet(EncodePresenceReply({10, 9, 1, 21})));
}

TEST_F(DevsimOnTheWire, AnnouncementFrameWithEscapedOctets)
{
    StartSimulator();
    ASSERT_TRUE(m_app->SendTo("10.9.1.255", PORT_APP_DEVICE, DiscoverFrame()));
    const std::vector<ReceivedDatagram> announcements = m_app->ReceiveAll(SILENCE_MS);
    ASSERT_EQ(announcements.size(), 1u) << "the settings-mode device must not announce";
    EXPECT_EQ(announcements[0].from, "10.9.1.26");
    // Between the 0x01 and 0x03 at the ends, the address travels last octet first. 26 becomes 0x1A
    // 0x5A and 1 becomes 0x1A 0x41: an escape octet, then the value plus 0x40. 9 and 10 go as they
    // are.
    EXPECT_EQ(announcements[0].bytes, (Bytes{0x01, 0x11, 0x00, 0x1A, 0x5A, 0x1A, 0x41, 0x09, 0x0A, 0x03}));
}

TEST_F(DevsimOnTheWire, NewAddressMovesTheDevice)
{
    StartSimulator();
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE,
                               Packet(MakeSetNetRequest({10, 9, 1, 99}, {255, 255, 255, 0}, {10, 9, 1, 1}))));
    // The new address is only staged until a commit. The commit goes out twice, and the state
    // below must still count one.
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_COMMIT))));
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_COMMIT))));
    // This query also gives the move time to finish before the new address is asked.
    EXPECT_FALSE(AskConfig("10.9.1.21", SILENCE_MS)) << "the old address still answers";

    const std::optional<ReceivedDatagram> reply = AskConfig("10.9.1.99");
    ASSERT_TRUE(reply) << "the new address does not answer";
    EXPECT_EQ(reply->from, "10.9.1.99");
    EXPECT_EQ(DecodeReplyAddress(reply->bytes.data(), static_cast<int>(reply->bytes.size())), (Octets{10, 9, 1, 99}));
    EXPECT_EQ(State()["device0.ip"], "10.9.1.99");
    EXPECT_EQ(State()["device0.commits"], "1");

    // The other device's alias outlives the removal of the primary address.
    ASSERT_TRUE(m_app->SendTo("10.9.1.26", PORT_APP_DEVICE, DiscoverFrame()));
    EXPECT_TRUE(m_app->Receive(REPLY_WAIT_MS)) << "the alias 10.9.1.26 went with the old address";
}

// Its traffic log on standard output, into a pipe whose reader has gone:
// every line is lost, every answer and change still happens.
TEST_F(DevsimOnTheWire, LogIntoAReaderlessPipeLosesLinesOnly)
{
    const int pipe = orvel::test::ReaderlessPipe();
    ASSERT_GE(pipe, 0);
    // The spawned process has its own copy of the descriptor, so the test can close its copy right
    // after. Writes to a pipe without a reader raise SIGPIPE, whose default action would end the
    // simulator.
    StartSimulator({"--log", "-"}, pipe);
    ::close(pipe);
    ASSERT_TRUE(AskConfig("10.9.1.21")) << "no configuration reply";
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, Packet(MakeSetCanSpeedRequest(30))));
    // Without the commit the new speed would stay staged and the reply below would still carry
    // code 29.
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_COMMIT))));
    const std::optional<ReceivedDatagram> reply = AskConfig("10.9.1.21");
    ASSERT_TRUE(reply) << "no reply after the commit";
    const std::optional<DeviceConfig> config =
        DecodeConfigReply(reply->bytes.data(), static_cast<int>(reply->bytes.size()));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->canSpeedCode, 30);
    // The state gives the speed in the terms of the --device option: code 30 is 100, as code 29 is
    // 250.
    EXPECT_EQ(State()["device0.can"], "100");
    // Polls without waiting; -1 means that the process has not ended, so the lost log lines did
    // not take it down.
    EXPECT_EQ(m_lab.Wait(m_sim, 0), -1) << "the simulator ended";
}

TEST_F(DevsimOnTheWire, ModeChangesBothWays)
{
    StartSimulator();
    ASSERT_TRUE(m_app->SendTo("10.9.1.26", PORT_APP_DEVICE, Frame({MSG_APP_TO_SETTINGS})));
    // Listens for 100 of the 300 ms, so the probe ends well before the change is due.
    EXPECT_FALSE(AskConfig("10.9.1.26", TO_SETTINGS_DELAY_MS / 3)) << "answered before its delay";
    // Sleeps the full delay on top of the 100 ms already spent, so the next query goes out about
    // 400 ms after the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(TO_SETTINGS_DELAY_MS));
    const std::optional<ReceivedDatagram> reply = AskConfig("10.9.1.26");
    ASSERT_TRUE(reply) << "not in settings mode after the delay";
    EXPECT_EQ(reply->from, "10.9.1.26");

    // StartSimulator sets no delay for this direction, so the very next query must already go
    // unanswered.
    ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_TO_APP))));
    EXPECT_FALSE(AskConfig("10.9.1.21", SILENCE_MS)) << "still in settings mode";
    ASSERT_TRUE(m_app->SendTo("10.9.1.21", PORT_APP_DEVICE, DiscoverFrame()));
    EXPECT_TRUE(m_app->Receive(REPLY_WAIT_MS)) << "no announcement in application mode";
    EXPECT_EQ(State()["device0.mode"], "app");
    // The two devices have traded modes: each began in the one where the other now is.
    EXPECT_EQ(State()["device1.mode"], "settings");
}

TEST_F(DevsimOnTheWire, SurvivesBadDatagramsAndStopsCleanly)
{
    StartSimulator();
    // Three wrong lengths, 0, 1 and 2000 octets, and one packet of the right length with an
    // unknown opcode. They account for bad_length 3 and bad_opcode 1 below.
    const std::vector<Bytes> bad{{}, {0xAB}, Bytes(2000, 0xAB), Packet(MakeConfigRequest(0xA3))};
    for (const Bytes& bytes : bad)
        ASSERT_TRUE(m_boot->SendTo("10.9.1.21", PORT_BOOT_DEVICE, bytes));
    // This frame stops before its closing 0x03 and makes up the single bad_frame.
    ASSERT_TRUE(m_app->SendTo("10.9.1.26", PORT_APP_DEVICE, Bytes{0x01, 0x10}));
    // A socket hands over datagrams in order, so an answer here shows that the bad ones queued
    // ahead of the query have been dealt with. The state is read only after both ports have
    // answered.
    ASSERT_TRUE(AskConfig("10.9.1.21")) << "no answer after bad datagrams";
    ASSERT_TRUE(m_app->SendTo("10.9.1.26", PORT_APP_DEVICE, DiscoverFrame()));
    ASSERT_TRUE(m_app->Receive(REPLY_WAIT_MS)) << "no announcement after a broken frame";
    const std::map<std::string, std::string> state = State();
    EXPECT_EQ(state.at("bad_length"), "3");
    EXPECT_EQ(state.at("bad_opcode"), "1");
    EXPECT_EQ(state.at("bad_frame"), "1");

    ASSERT_EQ(::kill(m_sim, SIGTERM), 0);
    // Exit status 0 means that the signal was handled and the program left on its own; the default
    // action would have killed it.
    EXPECT_EQ(m_lab.Wait(m_sim, 3000), 0) << "SIGTERM did not end it with status 0";
    // The process has been reaped, so TearDown must not stop this pid again.
    m_sim = -1;
}

TEST_F(DevsimOnTheWire, ScaleModeAnswersOneQueryWithDistinctAddresses)
{
    // Below the kernel's per-CPU backlog of 1000 packets that a veth burst
    // passes through, and with room for all of it in the receive buffer, so
    // every datagram the simulator sends arrives.
    constexpr int CROWD = 500;
    const int receiveBuffer = 16 << 20;
    // The FORCE variant may exceed the system's limit on receive buffers, which plain SO_RCVBUF is
    // cut down to. It needs CAP_NET_ADMIN. The size asked for is 16 MiB.
    ASSERT_EQ(::setsockopt(m_boot->Fd(), SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer), 0);
    StartSimulator({"--many", std::to_string(CROWD), "--many-base", "10.20.0.1/16"});
    ASSERT_TRUE(m_boot->SendTo("10.9.1.255", PORT_BOOT_DEVICE, Packet(MakeConfigRequest(OP_GET_CONFIG))));
    std::set<std::string> addresses;
    int fromDevice = 0;
    for (const ReceivedDatagram& reply : m_boot->ReceiveAll(SILENCE_MS)) {
        ASSERT_EQ(reply.bytes.size(), static_cast<std::size_t>(CONFIG_PACKET_SIZE));
        // value() throws when a reply does not decode, which fails the test.
        const Octets ip = DecodeReplyAddress(reply.bytes.data(), CONFIG_PACKET_SIZE).value();
        if (ip == Octets{10, 9, 1, 21})
            ++fromDevice;
        else
            addresses.insert(FormatIpv4(ip));
    }
    EXPECT_EQ(fromDevice, 1);
    EXPECT_EQ(addresses.size(), static_cast<std::size_t>(CROWD));
    EXPECT_EQ(addresses.count("10.20.0.1"), 1u);
    EXPECT_EQ(State()["crowd_bursts"], "1");
}

}  // namespace
}  // namespace orvel::devsim
