// SPDX-License-Identifier: MIT
#include "protocol/config_packet.h"
#include "protocol/wire_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace orvel {
namespace {

// The bytes a request must hold; every byte not listed must be zero.
using ByteAt = std::pair<int, std::uint8_t>;

// Pins the byte layout of configuration requests and replies from both ends. Requests are built
// and compared with packets that Expected fills from a short list of bytes; replies are decoded
// from a hand-written sample, from cut and noisy copies of it, and from the device-side encoders.
// Round trips then tie each encoder to its decoder, while the byte comparisons keep both tied to
// the wire.
ConfigPacket Expected(std::initializer_list<ByteAt> bytes)
{
    // Without the braces the array would start out indeterminate, and the unlisted bytes would be
    // compared with garbage.
    ConfigPacket packet{};
    for (const ByteAt& b : bytes)
        packet[static_cast<std::size_t>(b.first)] = b.second;
    return packet;
}

struct BuilderCase {
    const char* description;
    ConfigPacket built;
    ConfigPacket expected;
};

std::vector<BuilderCase> BuilderCases()
{
    // One row per address.
    // clang-format off
    return {
        {"get config", MakeConfigRequest(OP_GET_CONFIG), Expected({{0, 0xAB}})},
        {"presence", MakeConfigRequest(OP_PRESENCE), Expected({{0, 0xAA}})},
        {"to app", MakeConfigRequest(OP_TO_APP), Expected({{0, 0xAC}})},
        {"commit", MakeConfigRequest(OP_COMMIT), Expected({{0, 0xAD}})},
        {"set net 10.0.0.5/255.255.255.0/10.0.0.1, each last octet first",
         MakeSetNetRequest({10, 0, 0, 5}, {255, 255, 255, 0}, {10, 0, 0, 1}),
         Expected({{0, 0xA2},
                   {1, 5}, {2, 0}, {3, 0}, {4, 10},
                   {5, 0}, {6, 255}, {7, 255}, {8, 255},
                   {9, 1}, {10, 0}, {11, 0}, {12, 10}})},
        {"set net with four distinct octets per address keeps each in its place",
         MakeSetNetRequest({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}),
         Expected({{0, 0xA2},
                   {1, 4}, {2, 3}, {3, 2}, {4, 1},
                   {5, 8}, {6, 7}, {7, 6}, {8, 5},
                   {9, 12}, {10, 11}, {11, 10}, {12, 9}})},
        {"set mac, display order, unreversed", MakeSetMacRequest({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
         Expected({{0, 0xA1}, {1, 0x00}, {2, 0x1A}, {3, 0x2B}, {4, 0x3C}, {5, 0x4D}, {6, 0x5E}})},
        {"set mac of all ones stops at byte 6", MakeSetMacRequest({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         Expected({{0, 0xA1}, {1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {4, 0xFF}, {5, 0xFF}, {6, 0xFF}})},
        {"set can speed 1000", MakeSetCanSpeedRequest(26), Expected({{0, 0xA4}, {1, 26}})},
        {"set can speed 100", MakeSetCanSpeedRequest(30), Expected({{0, 0xA4}, {1, 30}})},
    };
    // clang-format on
}

TEST(ConfigPacketTest, BuildersWriteExactlyTheirBytes)
{
    for (const BuilderCase& c : BuilderCases()) {
        SCOPED_TRACE(c.description);
        // Fixes the wire size at compile time; the loop below runs over the array's own size and
        // would follow a changed one without complaint.
        static_assert(std::tuple_size_v<ConfigPacket> == 104);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.built[i], c.expected[i]) << "byte " << i;
    }
}

// A reply whose every interpreted field holds a value of its own, and every
// address four distinct octets (the mask is none a device would take), so
// that a field read from a neighbour's bytes or two octets swapped show.
ConfigPacket SampleReply()
{
    ConfigPacket reply{};
    reply[0] = OP_GET_CONFIG;
    // Stored at bytes 1 to 6 in display order, unlike the addresses below, which stand last octet
    // first.
    const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (std::size_t i = 0; i < sizeof mac; ++i)
        reply[1 + i] = mac[i];
    // clang-format off
    const std::uint8_t rest[] = {0, 252, 254, 255,  // 7..10 mask 255.254.252.0
                                 1, 4, 3, 10,       // 11..14 gateway 10.3.4.1
                                 27,                // 15 CAN speed code
                                 2,                 // 16 mode flag
                                 0x77, 0x88, 0x99,  // 17..19 not interpreted
                                 20, 1, 168, 192};  // 20..23 ip 192.168.1.20
    // clang-format on
    for (std::size_t i = 0; i < sizeof rest; ++i)
        reply[7 + i] = rest[i];
    return reply;
}

TEST(ConfigPacketTest, DecodeConfigReplyReversesAddressesOnly)
{
    const ConfigPacket reply = SampleReply();
    const std::optional<DeviceConfig> config = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);
    ASSERT_TRUE(config.has_value());

    EXPECT_EQ(config->mac, (MacBytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(config->mask, (Octets{255, 254, 252, 0}));
    EXPECT_EQ(config->gateway, (Octets{10, 3, 4, 1}));
    EXPECT_EQ(config->canSpeedCode, 27);
    EXPECT_EQ(config->modeFlag, 2);
    EXPECT_EQ(config->ip, (Octets{192, 168, 1, 20}));
}

TEST(ConfigPacketTest, DecodeConfigReplyTakesOutOfRangeValuesUnchanged)
{
    // 0xFF is outside the known speed codes 26 to 30, yet decoding still succeeds: the decoder
    // hands on raw values, so its callers must cope with unknown ones.
    ConfigPacket reply = SampleReply();
    reply[15] = 0xFF;
    reply[16] = 0x80;
    const std::optional<DeviceConfig> config = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->canSpeedCode, 0xFF);
    EXPECT_EQ(config->modeFlag, 0x80);
}

// Compares field by field, so a failure names the field that differs. A field added to
// DeviceConfig must be added here too, or the tests that rely on this helper will not notice it.
void ExpectSameConfig(const DeviceConfig& a, const DeviceConfig& b)
{
    EXPECT_EQ(a.mac, b.mac);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.gateway, b.gateway);
    EXPECT_EQ(a.canSpeedCode, b.canSpeedCode);
    EXPECT_EQ(a.modeFlag, b.modeFlag);
    EXPECT_EQ(a.ip, b.ip);
}

TEST(ConfigPacketTest, DecodeConfigReplyReadsNothingBehindByte23)
{
    const ConfigPacket full = SampleReply();
    ConfigPacket noisy = full;
    // The index stays below 104, so the top bit of 0xA5 survives the exclusive-or and no filler
    // byte is zero; index 24, for example, gets 0xBD.
    for (std::size_t i = CONFIG_REPLY_MIN_SIZE; i < noisy.size(); ++i)
        noisy[i] = static_cast<std::uint8_t>(0xA5 ^ i);
    // The shortest reply the receiver hands on, in a buffer of exactly that size.
    const std::vector<std::uint8_t> shortest(full.begin(), full.begin() + CONFIG_REPLY_MIN_SIZE);

    const std::optional<DeviceConfig> a = DecodeConfigReply(full.data(), CONFIG_PACKET_SIZE);
    const std::optional<DeviceConfig> b = DecodeConfigReply(noisy.data(), CONFIG_PACKET_SIZE);
    const std::optional<DeviceConfig> c = DecodeConfigReply(shortest.data(), CONFIG_REPLY_MIN_SIZE);
    ASSERT_TRUE(a && b && c);
    ExpectSameConfig(*b, *a);
    ExpectSameConfig(*c, *a);
}

// Each buffer is exactly as long as it claims, so a read past it shows
// under the address sanitizer as well as in the result.
TEST(ConfigPacketTest, RepliesShorterThanTheirFieldsDecodeToNothing)
{
    const ConfigPacket full = SampleReply();
    // The address ends at byte 23, so a reply of 23 bytes already lacks its first octet, and
    // neither decoder may return a partial result.
    for (int length = 0; length < CONFIG_REPLY_MIN_SIZE; ++length) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + length);
        EXPECT_FALSE(DecodeConfigReply(cut.data(), length).has_value()) << "length " << length;
        EXPECT_FALSE(DecodeReplyAddress(cut.data(), length).has_value()) << "length " << length;
    }
    EXPECT_FALSE(DecodeConfigReply(nullptr, CONFIG_PACKET_SIZE).has_value());
    // The length is signed: taken as unsigned, -1 would become a huge value and pass a
    // minimum-size check.
    EXPECT_FALSE(DecodeConfigReply(full.data(), -1).has_value());
}

// The device side of the same layout: a record encoded by the simulator
// must stand at the bytes the workstation reads.
TEST(ConfigPacketTest, EncodeConfigReplyWritesEveryFieldInPlace)
{
    DeviceConfig config;
    config.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    config.mask = {255, 254, 252, 0};
    config.gateway = {10, 3, 4, 1};
    config.canSpeedCode = 27;
    config.modeFlag = 2;
    config.ip = {192, 168, 1, 20};
    // clang-format off
    const ConfigPacket expected = Expected({{0, 0xAB},
        {1, 0x00}, {2, 0x1A}, {3, 0x2B}, {4, 0x3C}, {5, 0x4D}, {6, 0x5E},
        {7, 0}, {8, 252}, {9, 254}, {10, 255},
        {11, 1}, {12, 4}, {13, 3}, {14, 10},
        {15, 27}, {16, 2},
        {20, 20}, {21, 1}, {22, 168}, {23, 192}});
    // clang-format on
    const ConfigPacket encoded = EncodeConfigReply(config);
    // Bytes 17 to 19 are not listed in the expected packet, so the encoder must leave them zero,
    // although the decoder accepts other values there.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(encoded[i], expected[i]) << "byte " << i;

    // The round trip comes on top of the byte check because it alone would also pass if encoder
    // and decoder shared the same wrong layout.
    const std::optional<DeviceConfig> decoded = DecodeConfigReply(encoded.data(), CONFIG_PACKET_SIZE);
    ASSERT_TRUE(decoded.has_value());
    ExpectSameConfig(*decoded, config);
    EXPECT_EQ(DecodeReplyAddress(encoded.data(), CONFIG_REPLY_MIN_SIZE), config.ip);
}

TEST(ConfigPacketTest, PresenceReplyCarriesOnlyTheAddress)
{
    // A presence reply keeps its address at the same bytes 20 to 23 as a configuration reply, so
    // DecodeReplyAddress reads both kinds.
    const ConfigPacket reply = EncodePresenceReply({10, 0, 0, 5});
    const ConfigPacket expected = Expected({{0, 0xAA}, {20, 5}, {21, 0}, {22, 0}, {23, 10}});
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(reply[i], expected[i]) << "byte " << i;
    EXPECT_EQ(DecodeReplyAddress(reply.data(), CONFIG_PACKET_SIZE), (Octets{10, 0, 0, 5}));
}

TEST(ConfigPacketTest, WireAddressIsLastOctetFirstAndRoundTrips)
{
    std::uint8_t wire[4] = {};
    // The bytes are checked one by one because a round trip alone would also succeed if neither
    // function reversed the order.
    WriteWireAddress(wire, {192, 168, 1, 20});
    EXPECT_EQ(wire[0], 20);
    EXPECT_EQ(wire[1], 1);
    EXPECT_EQ(wire[2], 168);
    EXPECT_EQ(wire[3], 192);
    EXPECT_EQ(ReadWireAddress(wire), (Octets{192, 168, 1, 20}));
}

// What a device reads from a set request is what the workstation put there.
TEST(ConfigPacketTest, SetRequestsDecodeToWhatWasMade)
{
    const NetSettings net =
        DecodeSetNetRequest(MakeSetNetRequest({172, 16, 254, 3}, {255, 254, 252, 0}, {172, 16, 0, 1}));
    EXPECT_EQ(net.ip, (Octets{172, 16, 254, 3}));
    EXPECT_EQ(net.mask, (Octets{255, 254, 252, 0}));
    EXPECT_EQ(net.gateway, (Octets{172, 16, 0, 1}));

    const MacBytes mac{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    EXPECT_EQ(DecodeSetMacRequest(MakeSetMacRequest(mac)), mac);
    // 0 and 255 are no known speed codes and still travel unchanged: neither the builder nor the
    // decoder checks the range.
    for (const std::uint8_t code : std::initializer_list<std::uint8_t>{0, 26, 30, 255})
        EXPECT_EQ(DecodeSetCanSpeedRequest(MakeSetCanSpeedRequest(code)), code);
}

}  // namespace
}  // namespace orvel
