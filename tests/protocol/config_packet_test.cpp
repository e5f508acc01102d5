// SPDX-License-Identifier: MIT
#include "protocol/config_packet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvel {
namespace {

// The bytes a request must hold; every byte not listed must be zero.
using ByteAt = std::pair<int, std::uint8_t>;

ConfigPacket Expected(std::initializer_list<ByteAt> bytes)
{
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
        static_assert(std::tuple_size_v<ConfigPacket> == 104);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.built[i], c.expected[i]) << "byte " << i;
    }
}

// A reply whose every interpreted field holds a value of its own, so that a
// field read from a neighbour's bytes shows.
ConfigPacket SampleReply()
{
    ConfigPacket reply{};
    reply[0] = OP_GET_CONFIG;
    const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (std::size_t i = 0; i < sizeof mac; ++i)
        reply[1 + i] = mac[i];
    // clang-format off
    const std::uint8_t rest[] = {0, 255, 255, 255,  // 7..10 mask 255.255.255.0
                                 1, 0, 0, 10,       // 11..14 gateway 10.0.0.1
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
    const DeviceConfig config = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);

    EXPECT_EQ(config.mac, (MacBytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(config.mask, (Octets{255, 255, 255, 0}));
    EXPECT_EQ(config.gateway, (Octets{10, 0, 0, 1}));
    EXPECT_EQ(config.canSpeedCode, 27);
    EXPECT_EQ(config.modeFlag, 2);
    EXPECT_EQ(config.ip, (Octets{192, 168, 1, 20}));
}

TEST(ConfigPacketTest, DecodeConfigReplyTakesOutOfRangeValuesUnchanged)
{
    ConfigPacket reply = SampleReply();
    reply[15] = 0xFF;
    reply[16] = 0x80;
    const DeviceConfig config = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);
    EXPECT_EQ(config.canSpeedCode, 0xFF);
    EXPECT_EQ(config.modeFlag, 0x80);
}

TEST(ConfigPacketTest, DecodeConfigReplyReadsNothingBehindByte23)
{
    const ConfigPacket full = SampleReply();
    ConfigPacket noisy = full;
    for (std::size_t i = CONFIG_REPLY_MIN_SIZE; i < noisy.size(); ++i)
        noisy[i] = static_cast<std::uint8_t>(0xA5 ^ i);
    // The shortest reply the receiver hands on, in a buffer of exactly that size.
    const std::vector<std::uint8_t> shortest(full.begin(), full.begin() + CONFIG_REPLY_MIN_SIZE);

    const DeviceConfig a = DecodeConfigReply(full.data(), CONFIG_PACKET_SIZE);
    const DeviceConfig b = DecodeConfigReply(noisy.data(), CONFIG_PACKET_SIZE);
    const DeviceConfig c = DecodeConfigReply(shortest.data(), CONFIG_REPLY_MIN_SIZE);
    for (const DeviceConfig* other : {&b, &c}) {
        EXPECT_EQ(other->mac, a.mac);
        EXPECT_EQ(other->mask, a.mask);
        EXPECT_EQ(other->gateway, a.gateway);
        EXPECT_EQ(other->canSpeedCode, a.canSpeedCode);
        EXPECT_EQ(other->modeFlag, a.modeFlag);
        EXPECT_EQ(other->ip, a.ip);
    }
}

TEST(ConfigPacketTest, WireAddressIsLastOctetFirstAndRoundTrips)
{
    std::uint8_t wire[4] = {};
    WriteWireAddress(wire, {192, 168, 1, 20});
    EXPECT_EQ(wire[0], 20);
    EXPECT_EQ(wire[1], 1);
    EXPECT_EQ(wire[2], 168);
    EXPECT_EQ(wire[3], 192);
    EXPECT_EQ(ReadWireAddress(wire), (Octets{192, 168, 1, 20}));
}

// What a set-net request writes is what a reply carrying the same bytes reads back.
TEST(ConfigPacketTest, SetNetRequestAndReplyAgreeOnByteOrder)
{
    const Octets ip{172, 16, 254, 3};
    const ConfigPacket request = MakeSetNetRequest(ip, {255, 255, 0, 0}, {172, 16, 0, 1});
    EXPECT_EQ(ReadWireAddress(&request[1]), ip);
    EXPECT_EQ(ReadWireAddress(&request[5]), (Octets{255, 255, 0, 0}));
    EXPECT_EQ(ReadWireAddress(&request[9]), (Octets{172, 16, 0, 1}));
}

}  // namespace
}  // namespace orvel
