// SPDX-License-Identifier: MIT
// The scale mode: one query, N replies with N distinct addresses.
#include <gtest/gtest.h>

#include <set>

#include "crowd.h"
#include "engine_fixture.h"
#include "protocol/ports.h"

namespace orvel::devsim::test {
namespace {

// Pins down the address walk: it starts at the base itself, crosses from one /24 block into the
// next, and leaves out last octets 0 and 255.
TEST(CrowdAddresses, AreDistinctHostAddressesFromTheBase)
{
    const std::optional<std::vector<Octets>> addresses = CrowdAddresses(Ip("10.20.0.250"), 600);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 600u);
    EXPECT_EQ(addresses->front(), Ip("10.20.0.250"));
    // Indices 0 to 4 take .250 to .254, so index 5 is the first one past the skipped pair.
    EXPECT_EQ((*addresses)[5], Ip("10.20.1.1")) << ".255 and .0 are skipped";
    std::set<std::uint32_t> seen;
    for (const Octets& a : *addresses) {
        EXPECT_NE(a[3], 0);
        EXPECT_NE(a[3], 255);
        seen.insert(AddressValue(a));
    }
    // The set drops duplicates, so a size of 600 means that no address was handed out twice.
    EXPECT_EQ(seen.size(), 600u);
}

TEST(CrowdAddresses, TheLargestCrowdFitsAndRunningOutIsRefused)
{
    EXPECT_EQ(CrowdAddresses(Ip("10.20.0.1"), CROWD_MAX)->size(), static_cast<std::size_t>(CROWD_MAX));
    EXPECT_FALSE(CrowdAddresses(Ip("223.255.255.200"), 100));
}

// Swept by address behind a router, each member answers only at its own
// address and in its own mode; a broadcast still reaches every member of a mode.
TEST(CrowdAnswerers, ByAddressTheMemberAtTheDestinationInItsModeOnly)
{
    CrowdOptions options;
    options.count = 6;
    options.base = Ip("10.91.0.1");
    options.byAddress = true;
    const std::vector<Octets> crowd = *CrowdAddresses(options.base, options.count);
    const struct {
        const char* destination;
        bool boot;
        std::vector<std::size_t> answerers;
    } cases[] = {
        {"10.91.0.1", true, {0}},           {"10.91.0.1", false, {}},
        {"10.91.0.2", false, {1}},          {"10.91.0.2", true, {}},
        {"10.91.0.6", false, {5}},          {"10.91.0.7", true, {}},
        {"10.91.255.255", true, {0, 2, 4}}, {"255.255.255.255", false, {1, 3, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrowdAnswerers(crowd, options, Ip(c.destination), c.boot), c.answerers)
            << c.destination << (c.boot ? " settings" : " application");
    // With byAddress off neither destination nor mode selects: .7, which no member holds, gets all
    // six.
    options.byAddress = false;
    EXPECT_EQ(CrowdAnswerers(crowd, options, Ip("10.91.0.7"), false).size(), crowd.size()) << "otherwise all answer";
}

TEST(CrowdReply, IsAConfigurationReplyOfItsAddress)
{
    const ConfigPacket reply = MakeCrowdConfigReply(Ip("10.20.3.4"), 16);
    const std::optional<DeviceConfig> config = DecodeConfigReply(reply.data(), CONFIG_PACKET_SIZE);
    ASSERT_TRUE(config);
    EXPECT_EQ(reply[0], OP_GET_CONFIG);
    EXPECT_EQ(config->ip, Ip("10.20.3.4"));
    EXPECT_EQ(config->mask, Ip("255.255.0.0"));
    EXPECT_EQ(config->gateway, Ip("10.20.0.1"));
    EXPECT_EQ(config->canSpeedCode, 28);
    EXPECT_EQ(config->modeFlag, MODE_FLAG_SETTINGS);
    // The last four MAC octets are the address, so distinct addresses also give distinct MACs.
    EXPECT_EQ(config->mac, (MacBytes{0x02, 0xC0, 10, 20, 3, 4}));
}

TEST(CrowdBurst, AnswersQueriesAndDiscoveriesOnlyAndBesideTheDevices)
{
    // The engine describes the 5000 answers in one crowd record and does not list them among the
    // replies, which hold the real device's answer alone.
    EngineDriver driver({Device("ip=10.10.1.21/24")}, Timing{}, 5000);
    const Outcome get = driver.Boot("10.10.1.255", MakeConfigRequest(OP_GET_CONFIG));
    ASSERT_TRUE(get.crowd);
    EXPECT_EQ(get.crowd->count, 5000);
    EXPECT_EQ(get.crowd->channel, Channel::Boot);
    EXPECT_EQ(get.crowd->to, WORKSTATION);
    EXPECT_EQ(get.crowd->port, PORT_BOOT_HOST);
    EXPECT_EQ(get.replies.size(), 1u) << "the real device answers too";

    const Outcome discover = driver.App("10.10.1.255", DiscoverFrame());
    ASSERT_TRUE(discover.crowd);
    EXPECT_EQ(discover.crowd->channel, Channel::App);
    EXPECT_EQ(discover.crowd->port, PORT_APP_HOST);

    EXPECT_FALSE(driver.Boot("10.10.1.255", MakeConfigRequest(OP_PRESENCE)).crowd);
    EXPECT_FALSE(driver.Boot("10.10.1.255", Bytes{0xAB}).crowd) << "a bad query gets no burst";
    // One for the configuration query and one for the discovery; the presence query and the bad
    // datagram add none.
    EXPECT_EQ(driver.engine.Counters().crowdBursts, 2u);
}

}  // namespace
}  // namespace orvel::devsim::test
