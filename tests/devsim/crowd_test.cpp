// SPDX-License-Identifier: MIT
// The scale mode: one query, N replies with N distinct addresses.
#include <gtest/gtest.h>

#include <set>

#include "crowd.h"
#include "engine_fixture.h"
#include "protocol/ports.h"

namespace orvel::devsim::test {
namespace {

TEST(CrowdAddresses, AreDistinctHostAddressesFromTheBase)
{
    const std::optional<std::vector<Octets>> addresses = CrowdAddresses(Ip("10.20.0.250"), 600);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 600u);
    EXPECT_EQ(addresses->front(), Ip("10.20.0.250"));
    EXPECT_EQ((*addresses)[5], Ip("10.20.1.1")) << ".255 and .0 are skipped";
    std::set<std::uint32_t> seen;
    for (const Octets& a : *addresses) {
        EXPECT_NE(a[3], 0);
        EXPECT_NE(a[3], 255);
        seen.insert(AddressValue(a));
    }
    EXPECT_EQ(seen.size(), 600u);
}

TEST(CrowdAddresses, TheLargestCrowdFitsAndRunningOutIsRefused)
{
    EXPECT_EQ(CrowdAddresses(Ip("10.20.0.1"), CROWD_MAX)->size(), static_cast<std::size_t>(CROWD_MAX));
    EXPECT_FALSE(CrowdAddresses(Ip("223.255.255.200"), 100));
}

// Split, each channel has a crowd of its own, so a window (one line an
// address) lists both: the replies' addresses, then the announcements'.
TEST(CrowdAddresses, SplitGivesEachChannelItsOwnDevices)
{
    struct Case {
        bool split;
        std::size_t replies;
        std::size_t announcements;
        std::size_t distinct;
    };
    for (const Case c : {Case{false, 300, 300, 300}, Case{true, 300, 300, 600}}) {
        CrowdOptions options;
        options.count = 300;
        options.split = c.split;
        const std::optional<std::vector<Octets>> crowd = CrowdAddresses(options);
        ASSERT_TRUE(crowd);
        const std::span<const Octets> replies = CrowdOfChannel(*crowd, options, true);
        const std::span<const Octets> announcements = CrowdOfChannel(*crowd, options, false);
        EXPECT_EQ(replies.size(), c.replies) << c.split;
        EXPECT_EQ(announcements.size(), c.announcements) << c.split;
        std::set<std::uint32_t> seen;
        for (const std::span<const Octets> channel : {replies, announcements})
            for (const Octets& a : channel)
                seen.insert(AddressValue(a));
        EXPECT_EQ(seen.size(), c.distinct) << c.split;
        EXPECT_EQ(replies.front(), Ip("10.20.0.1")) << c.split;
    }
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
    EXPECT_EQ(config->mac, (MacBytes{0x02, 0xC0, 10, 20, 3, 4}));
}

TEST(CrowdBurst, AnswersQueriesAndDiscoveriesOnlyAndBesideTheDevices)
{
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
    EXPECT_EQ(driver.engine.Counters().crowdBursts, 2u);
}

}  // namespace
}  // namespace orvel::devsim::test
