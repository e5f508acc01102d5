// SPDX-License-Identifier: MIT
// Datagrams no device may act on are dropped and counted by reason.
#include <gtest/gtest.h>

#include <random>

#include "engine_fixture.h"

namespace orvel::devsim::test {
namespace {

// Feeds malformed datagrams to an engine with one device in each mode and checks that they cause
// no reply, move or device change and raise exactly one counter. A table of named cases covers
// each reason on the boot and application channels, with this helper cutting or zero-padding a
// good packet to a wrong size. A last test sends random bytes and compares the sum of the counters
// before and after each datagram.
Bytes Resized(const ConfigPacket& packet, std::size_t size)
{
    Bytes bytes = Packet(packet);
    bytes.resize(size, 0);
    return bytes;
}

// One value for each of the four bad-input counters; the test expects the named counter at 1 and
// the other three at 0.
enum class Reason {
    Length,
    Opcode,
    Frame,
    Value
};

struct BadCase {
    Channel channel;
    Bytes bytes;
    // Marks a datagram as cut off on receipt. It must be refused for its length even when the
    // bytes that did arrive would form a good request.
    bool truncated;
    Reason reason;
    const char* what;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of a dump of
// its bytes.
void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.what;
}

class BadInput : public testing::TestWithParam<BadCase> {};

// Sends to the broadcast address so that both devices are in reach, and with zero delays, so a
// mode change accepted by mistake would show at once in the checks at the end.
TEST_P(BadInput, IsIgnoredAndCountedUnderItsReason)
{
    const BadCase& c = GetParam();
    // Every device in a mode that would answer the datagram if it were good.
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.22/24,mode=app")}, Timing{0, 0});
    const Outcome outcome = driver.Send(c.channel, "10.10.1.255", c.bytes, c.truncated);
    EXPECT_TRUE(outcome.replies.empty()) << c.what;
    EXPECT_TRUE(outcome.moves.empty()) << c.what;
    const ProcessCounters& n = driver.engine.Counters();
    EXPECT_EQ(n.badLength, c.reason == Reason::Length ? 1u : 0u) << c.what;
    EXPECT_EQ(n.badOpcode, c.reason == Reason::Opcode ? 1u : 0u) << c.what;
    EXPECT_EQ(n.badFrame, c.reason == Reason::Frame ? 1u : 0u) << c.what;
    EXPECT_EQ(n.badValue, c.reason == Reason::Value ? 1u : 0u) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
        // A bad datagram is dropped before it reaches a device, so even the devices' own receive
        // counters stay at 0.
        EXPECT_EQ(driver.At(i).counters.received, 0u) << c.what;
        EXPECT_FALSE(driver.At(i).HasStaged()) << c.what;
    }
    EXPECT_EQ(driver.At(0).mode, Mode::Settings);
    EXPECT_EQ(driver.At(1).mode, Mode::App);
}

// A good request that the length cases resize. Its proper size is 104 bytes, so 103 and 105 test
// both edges, and the 104-byte case fails through its truncated flag alone.
const ConfigPacket GET = MakeConfigRequest(OP_GET_CONFIG);

INSTANTIATE_TEST_SUITE_P(
    Settings, BadInput,
    testing::Values(
        BadCase{Channel::Boot, {}, false, Reason::Length, "empty"},
        BadCase{Channel::Boot, {0xAB}, false, Reason::Length, "opcode only"},
        BadCase{Channel::Boot, Resized(GET, 103), false, Reason::Length, "one byte short"},
        BadCase{Channel::Boot, Resized(GET, 105), false, Reason::Length, "one byte long"},
        BadCase{Channel::Boot, Resized(GET, 104), true, Reason::Length, "cut off by the buffer"},
        BadCase{Channel::Boot, Packet(MakeConfigRequest(0xA3)), false, Reason::Opcode, "no 0xA3"},
        BadCase{Channel::Boot, Packet(MakeConfigRequest(0x00)), false, Reason::Opcode, "zero"},
        BadCase{Channel::Boot, Packet(MakeConfigRequest(0xFF)), false, Reason::Opcode, "0xFF"},
        BadCase{Channel::Boot, Packet(MakeSetCanSpeedRequest(25)), false, Reason::Value, "code 25"},
        BadCase{Channel::Boot, Packet(MakeSetCanSpeedRequest(31)), false, Reason::Value, "code 31"},
        BadCase{Channel::Boot, Packet(MakeSetNetRequest(Ip("10.10.1.5"), Ip("255.0.255.0"), Ip("10.10.1.1"))), false,
                Reason::Value, "mask with holes"},
        BadCase{Channel::Boot, Packet(MakeSetNetRequest(Ip("0.0.0.0"), Ip("255.255.255.0"), Ip("10.10.1.1"))), false,
                Reason::Value, "ip 0.0.0.0"},
        BadCase{Channel::Boot, Packet(MakeSetNetRequest(Ip("10.10.1.255"), Ip("255.255.255.0"), Ip("10.10.1.1"))),
                false, Reason::Value, "broadcast address"},
        BadCase{Channel::Boot, Packet(MakeSetNetRequest(Ip("224.0.0.9"), Ip("255.255.255.0"), Ip("10.10.1.1"))), false,
                Reason::Value, "multicast"}));

// A datagram must be exactly one frame, from start byte to end byte. Once the frame decodes, its
// message can still fail on length or type: 0x18 is complete as a single byte, so 18 00 is too
// long, whereas a lone 0x10 is too short. An announcement is well formed but is something devices
// send, so it counts as a bad opcode.
INSTANTIATE_TEST_SUITE_P(
    App, BadInput,
    testing::Values(BadCase{Channel::App, {}, false, Reason::Frame, "empty"},
                    BadCase{Channel::App, {0x10}, false, Reason::Frame, "no start byte"},
                    BadCase{Channel::App, {0x01, 0x18}, false, Reason::Frame, "no end byte"},
                    BadCase{Channel::App, {0x05, 0x01, 0x18, 0x03}, false, Reason::Frame, "junk before the frame"},
                    BadCase{Channel::App, {0x01, 0x18, 0x03, 0x00}, false, Reason::Frame, "junk after the frame"},
                    BadCase{Channel::App, {0x01, 0x18, 0x03, 0x01, 0x18, 0x03}, false, Reason::Frame, "two frames"},
                    BadCase{Channel::App, {0x01, 0x10, 0x01, 0x18, 0x03}, false, Reason::Frame, "stray start"},
                    BadCase{Channel::App, {0x01, 0x03}, false, Reason::Length, "empty message"},
                    BadCase{Channel::App, {0x01, 0x18, 0x00, 0x03}, false, Reason::Length, "to settings of 2"},
                    BadCase{Channel::App, {0x01, 0x10, 0x03}, false, Reason::Length, "discover of 1"},
                    BadCase{Channel::App, {0x01, 0x18, 0x03}, true, Reason::Length, "cut off"},
                    BadCase{Channel::App,
                            {0x01, 0x11, 0x00, 0x14, 0x01, 0xA8, 0xC0, 0x03},
                            false,
                            Reason::Frame,
                            "unescaped 0x01 inside"},
                    BadCase{Channel::App, {0x01, 0x11, 0x00, 0x03}, false, Reason::Opcode, "an announcement"},
                    BadCase{Channel::App, {0x01, 0x42, 0x03}, false, Reason::Opcode, "unknown type"}));

// Taking the sum over all four reasons lets the random test notice a datagram counted twice, even
// under two different reasons.
std::uint64_t BadTotal(const ProcessCounters& n)
{
    return n.badLength + n.badOpcode + n.badFrame + n.badValue;
}

TEST(BadInput, RandomDatagramsAreEitherCountedOnceOrActedOn)
{
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.22/24,mode=app")}, Timing{0, 0});
    // The fixed seed gives the same datagrams on each run, so a failure reported by its index can
    // be repeated.
    std::mt19937 random(20261222);
    constexpr int ROUNDS = 5000;
    int bad = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        // Sizes run from 0 to 299, which takes in empty datagrams and both sides of the 104-byte
        // request.
        Bytes bytes(random() % 300);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        // The even rounds go to the application channel, which is where a start byte matters. The
        // empty check guards the write to byte 0.
        if (!bytes.empty() && i % 2 == 0)
            bytes[0] = 0x01;  // a frame start now and then, so the decoder is exercised past byte 0
        const std::uint64_t before = BadTotal(driver.engine.Counters());
        const Outcome outcome = driver.Send(i % 2 == 0 ? Channel::App : Channel::Boot, "10.10.1.255", bytes, false);
        const std::uint64_t counted = BadTotal(driver.engine.Counters()) - before;
        // Zero is allowed, because random bytes may happen to form a valid request; then the
        // engine may act on it.
        ASSERT_LE(counted, 1u) << "datagram " << i;
        if (counted == 1) {
            ++bad;
            ASSERT_TRUE(outcome.replies.empty()) << "datagram " << i;
            ASSERT_TRUE(outcome.moves.empty()) << "datagram " << i;
        }
    }
    // The engine's received count includes the bad datagrams, so it must equal the number sent.
    EXPECT_EQ(driver.engine.Counters().received, static_cast<std::uint64_t>(ROUNDS));
    // More than 4500 of the 5000 must be bad, which guards against a run where the checks inside
    // the branch hardly ever apply.
    EXPECT_GT(bad, ROUNDS * 9 / 10);
}

}  // namespace
}  // namespace orvel::devsim::test
