// SPDX-License-Identifier: MIT
#include "net/subnet.h"

#include <gtest/gtest.h>

#include "net/address_readings.h"

namespace orvel {
namespace {

// Checks the IPv4 arithmetic on masks and addresses: a mask to its prefix length and back, an
// address to a number and back, and the broadcast address and subnet comparison under a mask.
TEST(PrefixOfMask, CountsContiguousOnesAndRejectsHoles)
{
    const struct {
        Octets mask;
        int prefix;  // -1: not a mask
    } cases[] = {
        {{255, 255, 255, 0}, 24}, {{255, 255, 255, 252}, 30}, {{255, 255, 240, 0}, 20}, {{128, 0, 0, 0}, 1},
        {{0, 0, 0, 0}, 0},        {{255, 255, 255, 255}, 32}, {{255, 0, 255, 0}, -1},   {{255, 255, 255, 253}, -1},
        {{0, 255, 255, 255}, -1}, {{254, 255, 255, 0}, -1},
    };
    for (const auto& c : cases) {
        // An empty result reads as -1 here, and the way back is tried for real prefixes alone.
        EXPECT_EQ(PrefixOfMask(c.mask).value_or(-1), c.prefix) << FormatIpv4(c.mask);
        if (c.prefix >= 0) {
            EXPECT_EQ(MaskOfPrefix(c.prefix), c.mask) << c.prefix;
        }
    }
}

TEST(AddressValue, OrdersAddressesAsTheyReadAndRoundTrips)
{
    EXPECT_EQ(AddressValue({192, 168, 1, 10}), 0xC0A8010Au);
    EXPECT_LT(AddressValue({9, 255, 255, 255}), AddressValue({10, 0, 0, 0}));
    EXPECT_EQ(AddressFromValue(0xC0A8010Au), (Octets{192, 168, 1, 10}));
    // The /20 mask leaves 4 host bits in the third octet: 5 | 15 = 15.
    EXPECT_EQ(DirectedBroadcast({172, 16, 5, 4}, {255, 255, 240, 0}), (Octets{172, 16, 15, 255}));
    EXPECT_TRUE(SameSubnet({10, 1, 2, 3}, {10, 1, 200, 9}, {255, 255, 0, 0}));
    EXPECT_FALSE(SameSubnet({10, 1, 2, 3}, {10, 2, 2, 3}, {255, 255, 0, 0}));
}

}  // namespace
}  // namespace orvel
