// SPDX-License-Identifier: MIT
// Settings-mode queries: which devices answer, and the bytes of the answers.
#include <gtest/gtest.h>

#include "device_replies.h"
#include "engine_fixture.h"
#include "protocol/ports.h"

namespace orvel::devsim::test {
namespace {

// The byte layout is the protocol's; here, that a device reports what it holds.
TEST(ConfigReply, CarriesTheDeviceSettingsInSettingsMode)
{
    // The values differ from field to field, so two settings swapped in the reply would be
    // noticed. The /24 has to come out as a full mask and can=250 as code 29.
    const SimDevice device = Device("ip=192.168.1.20/24,gw=192.168.1.254,mac=00:1a:2b:3c:4d:5e,can=250");
    const ConfigPacket reply = MakeConfigReply(device);
    EXPECT_EQ(reply[0], OP_GET_CONFIG);

    const std::optional<DeviceConfig> decoded = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ip, Ip("192.168.1.20"));
    EXPECT_EQ(decoded->mask, Ip("255.255.255.0"));
    EXPECT_EQ(decoded->gateway, Ip("192.168.1.254"));
    EXPECT_EQ(decoded->mac, (MacBytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(decoded->canSpeedCode, 29);
    EXPECT_EQ(decoded->modeFlag, MODE_FLAG_SETTINGS);
}

TEST(SettingsQuery, AnswersTheRequesterOnPort50027FromTheDeviceAddress)
{
    EngineDriver driver({Device("ip=10.10.1.21/24")});
    const Outcome get = driver.Boot("10.10.1.21", MakeConfigRequest(OP_GET_CONFIG));
    ASSERT_EQ(get.replies.size(), 1u);
    EXPECT_EQ(get.replies[0].to, WORKSTATION);
    // The driver asks from port 40000, so this shows that replies go to the fixed host port and
    // not to the port the query came from.
    EXPECT_EQ(get.replies[0].port, PORT_BOOT_HOST);
    EXPECT_EQ(get.replies[0].from, Ip("10.10.1.21"));
    EXPECT_EQ(get.replies[0].bytes, Packet(MakeConfigReply(driver.At(0))));

    const Outcome presence = driver.Boot("10.10.1.21", MakeConfigRequest(OP_PRESENCE));
    ASSERT_EQ(presence.replies.size(), 1u);
    EXPECT_EQ(presence.replies[0].bytes, Packet(EncodePresenceReply(Ip("10.10.1.21"))));
    // One for the configuration reply and one for the presence reply.
    EXPECT_EQ(driver.At(0).counters.sent, 2u);
}

// One destination and the devices expected to answer it. The indices follow the order in which the
// test hands the devices to the engine.
struct AddressingCase {
    const char* destination;
    std::vector<int> answering;  // device indices, in order
    const char* description;
};

// Found by GoogleTest through argument-dependent lookup; it prints the description in place of the
// bytes of the struct.
void PrintTo(const AddressingCase& c, std::ostream* out)
{
    *out << c.description;
}

class SettingsAddressing : public testing::TestWithParam<AddressingCase> {};

TEST_P(SettingsAddressing, OnlyTheAddressedDevicesAnswer)
{
    // Two settings-mode devices on 10.10.1.0/24, one on 10.10.2.0/24, one
    // on 10.10.1.0/24 in application mode that never answers here.
    EngineDriver driver({Device("ip=10.10.1.21/24"), Device("ip=10.10.1.23/24"), Device("ip=10.10.2.31/24"),
                         Device("ip=10.10.1.22/24,mode=app")});
    // The same query goes to each destination, so the address alone decides who answers.
    const Outcome outcome = driver.Boot(GetParam().destination, MakeConfigRequest(OP_GET_CONFIG));
    std::vector<int> answering;
    for (const Outgoing& reply : outcome.replies)
        answering.push_back(reply.device);
    // Comparing vectors also checks the order: replies come in device order, and a device that
    // answered twice would show as an extra entry.
    EXPECT_EQ(answering, GetParam().answering) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, SettingsAddressing,
    testing::Values(AddressingCase{"10.10.1.21", {0}, "unicast reaches its device only"},
                    AddressingCase{"10.10.1.23", {1}, "unicast to the second alias"},
                    AddressingCase{"10.10.1.255", {0, 1}, "directed broadcast of the first subnet"},
                    AddressingCase{"10.10.2.255", {2}, "directed broadcast of the second subnet"},
                    AddressingCase{"255.255.255.255", {0, 1, 2}, "limited broadcast reaches every subnet"},
                    AddressingCase{"10.10.1.99", {}, "an address no device holds"},
                    AddressingCase{"10.10.1.22", {}, "the application-mode device"},
                    AddressingCase{"10.10.3.255", {}, "another subnet's broadcast"}));

// Devices fresh from the factory share an address: each answers from it with
// its own MAC, to a broadcast and to a unicast alike.
TEST(SettingsAddressing, TwoDevicesAtOneAddressBothAnswerWithTheirOwnMac)
{
    // The two differ in MAC and CAN speed only, so the MAC is what tells their replies apart.
    EngineDriver driver(
        {Device("ip=10.10.1.21/24,mac=02:00:00:00:aa:01"), Device("ip=10.10.1.21/24,mac=02:00:00:00:aa:02,can=250")});
    // Both destinations must give the same result: a unicast is not settled by the first device
    // that holds the address.
    for (const char* destination : {"10.10.1.255", "10.10.1.21"}) {
        SCOPED_TRACE(destination);
        const Outcome outcome = driver.Boot(destination, MakeConfigRequest(OP_GET_CONFIG));
        ASSERT_EQ(outcome.replies.size(), 2u);
        std::vector<MacBytes> macs;
        for (const Outgoing& reply : outcome.replies) {
            EXPECT_EQ(reply.from, Ip("10.10.1.21"));
            const std::optional<DeviceConfig> config = DecodeConfigReply(reply.bytes.data(), CONFIG_PACKET_SIZE);
            ASSERT_TRUE(config);
            EXPECT_EQ(config->ip, Ip("10.10.1.21"));
            macs.push_back(config->mac);
        }
        // The expected list is in device order, so it fails both when one device answers twice and
        // when the replies change places.
        EXPECT_EQ(macs, (std::vector<MacBytes>{{0x02, 0, 0, 0, 0xaa, 0x01}, {0x02, 0, 0, 0, 0xaa, 0x02}}));
    }
}

TEST(SettingsAddressing, CountsWhatReachedNoDevice)
{
    EngineDriver driver({Device("ip=10.10.1.21/24")});
    driver.Boot("10.10.1.99", MakeConfigRequest(OP_GET_CONFIG));
    // No device holds .99, so the miss is counted on the engine and the device's own received
    // stays 0. A request in the wrong mode differs: it does reach a device and is counted there as
    // wrongMode.
    EXPECT_EQ(driver.engine.Counters().notAddressed, 1u);
    EXPECT_EQ(driver.At(0).counters.received, 0u);
}

}  // namespace
}  // namespace orvel::devsim::test
