// SPDX-License-Identifier: MIT
// The interface table as UDPs builds it from the adapter list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/dotted_quad.h"
#include "net/udps.h"
#include "tests/support/fake_sys.h"

namespace orvel::test {
namespace {

// Checks the table of local addresses, masks and broadcast addresses that constructing a UDPs
// leaves behind. The tests script the adapters in a fake system first, because the table is read
// right after the constructor returns, then compare counts, texts and numbers. TableOf copies the
// texts into entries and on the way checks that the numeric form of each address agrees with its
// text. No sink is passed, since no datagrams are delivered here.
struct Entry {
    std::string local;
    std::string broadcast;
};

std::vector<Entry> TableOf(const UDPs& udps)
{
    std::vector<Entry> table;
    for (int i = 0; i < udps.m_nAddrCount; ++i) {
        // These checks don't end the loop, so a mismatch is reported with its index and the table
        // still gets an entry for it.
        EXPECT_EQ(udps.m_localAddr[i], ParseDottedQuad(udps.m_localAddrText[i])) << i;
        EXPECT_EQ(udps.m_bcastAddr[i], ParseDottedQuad(udps.m_bcastAddrText[i])) << i;
        table.push_back(Entry{udps.m_localAddrText[i], udps.m_bcastAddrText[i]});
    }
    return table;
}

class InterfaceTable : public testing::Test {
protected:
    // Declared before installed, which is built from it and so is destroyed first.
    FakeSys fake;
    ScopedFakeSys installed{fake};
};

TEST_F(InterfaceTable, KeepsAdapterAndAddressOrderWithDirectedBroadcasts)
{
    fake.adapters = {{"eth0", "192.168.1.10", "255.255.255.0"},
                     {"eth0", "10.0.0.5", "255.0.0.0"},
                     {"eth1", "172.16.5.4", "255.255.240.0"}};
    const UDPs udps(nullptr);
    // Fatal on purpose: the indexing below is valid only with three entries.
    ASSERT_EQ(udps.m_nAddrCount, 3);
    const std::vector<Entry> table = TableOf(udps);
    EXPECT_EQ(table[0].local, "192.168.1.10");
    EXPECT_EQ(table[0].broadcast, "192.168.1.255");
    EXPECT_EQ(table[1].local, "10.0.0.5");
    EXPECT_EQ(table[1].broadcast, "10.255.255.255");
    EXPECT_EQ(table[2].local, "172.16.5.4");
    // The mask's 240 leaves the low four bits of the third octet to the host: 5 & 240 = 0, and 0 |
    // 15 = 15.
    EXPECT_EQ(table[2].broadcast, "172.16.15.255");
    // The first octet sits in the lowest byte: C0 = 192, A8 = 168, 01 = 1, 0A = 10.
    EXPECT_EQ(static_cast<std::uint32_t>(udps.m_localAddr[0]), 0x0A01A8C0u);
    // Each network keeps its mask, the one its broadcast address came from.
    const char* masks[] = {"255.255.255.0", "255.0.0.0", "255.255.240.0"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(udps.m_localMask[i], ParseDottedQuad(masks[i])) << i;
    EXPECT_TRUE(fake.Logs().empty());
}

TEST_F(InterfaceTable, AnUnconfiguredAddressBroadcastsToAllOnes)
{
    fake.adapters = {{"eth0", "0.0.0.0", "0.0.0.0"}};
    const UDPs udps(nullptr);
    ASSERT_EQ(udps.m_nAddrCount, 1);
    EXPECT_STREQ(udps.m_localAddrText[0], "0.0.0.0");
    EXPECT_STREQ(udps.m_bcastAddrText[0], "255.255.255.255");
    // All 32 bits set, read as a signed number: with a zero mask every bit is a host bit.
    EXPECT_EQ(udps.m_bcastAddr[0], -1);
}

TEST_F(InterfaceTable, KeepsTheAddressTextAsTheSystemGaveIt)
{
    fake.adapters = {{"eth0", "192.168.001.010", "255.255.255.0"}};
    const UDPs udps(nullptr);
    ASSERT_EQ(udps.m_nAddrCount, 1);
    EXPECT_STREQ(udps.m_localAddrText[0], "192.168.001.010");
    // The mask clears the last octet, so 255 comes out however "010" is read.
    EXPECT_STREQ(udps.m_bcastAddrText[0], "192.168.1.255");
}

TEST_F(InterfaceTable, KeepsTheFirstTenOfMoreAddresses)
{
    // The names interleave as eth1, eth2, eth0, so entries of one adapter are not neighbours in
    // the list.
    for (int i = 1; i <= 12; ++i)
        fake.adapters.push_back({"eth" + std::to_string(i % 3), "10.0." + std::to_string(i) + ".1", "255.255.255.0"});
    const UDPs udps(nullptr);
    ASSERT_EQ(udps.m_nAddrCount, UDPS_MAX_ADDRESSES);
    const std::vector<Entry> table = TableOf(udps);
    for (int i = 0; i < UDPS_MAX_ADDRESSES; ++i) {
        // The list was numbered from 1, so entry 0 is 10.0.1.1.
        EXPECT_EQ(table[i].local, "10.0." + std::to_string(i + 1) + ".1");
        EXPECT_EQ(table[i].broadcast, "10.0." + std::to_string(i + 1) + ".255");
    }
    EXPECT_TRUE(fake.Logs().empty());
}

TEST_F(InterfaceTable, StaysEmptyWhenTheAdapterListFails)
{
    // With a usable adapter present, an empty table can only come from the failure flag.
    fake.adapters = {{"eth0", "192.168.1.10", "255.255.255.0"}};
    fake.adapterListFails = true;
    UDPs udps(nullptr);
    EXPECT_EQ(udps.m_nAddrCount, 0);
    EXPECT_TRUE(fake.Logs().empty());
    // The rest of the construction runs all the same.
    EXPECT_EQ(fake.threads.size(), 2u);
}

}  // namespace
}  // namespace orvel::test
