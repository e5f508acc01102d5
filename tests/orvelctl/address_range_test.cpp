// SPDX-License-Identifier: MIT
#include "address_range.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace orvel::ctl {
namespace {

struct RangeCase {
    const char* name;
    const char* text;
    const char* error;  // nullptr: parses
    std::uint32_t hosts;
    Octets first;
    Octets last;
};

const RangeCase RANGE_CASES[] = {
    {"Slash24", "10.90.32.0/24", nullptr, 254, {10, 90, 32, 1}, {10, 90, 32, 254}},
    {"Slash16", "10.91.0.0/16", nullptr, 65534, {10, 91, 0, 1}, {10, 91, 255, 254}},
    {"Slash30", "10.90.32.4/30", nullptr, 2, {10, 90, 32, 5}, {10, 90, 32, 6}},
    {"Slash31TakesBoth", "10.90.32.6/31", nullptr, 2, {10, 90, 32, 6}, {10, 90, 32, 7}},
    {"Slash32IsOneHost", "10.90.32.9/32", nullptr, 1, {10, 90, 32, 9}, {10, 90, 32, 9}},
    {"Slash15IsTooWide",
     "10.90.0.0/15",
     "\"10.90.0.0/15\" holds 131070 addresses: a range of at most a /16 (65534 addresses) is searched; give its parts "
     "one by one",
     0,
     {},
     {}},
    {"Slash0IsTooWide",
     "0.0.0.0/0",
     "\"0.0.0.0/0\" holds 4294967294 addresses: a range of at most a /16 (65534 addresses) is searched; give its "
     "parts one by one",
     0,
     {},
     {}},
    {"HostBitsSet", "10.90.32.21/24", "\"10.90.32.21/24\" has host bits set: the network is 10.90.32.0/24", 0, {}, {}},
    {"NoLength", "10.90.32.0", "\"10.90.32.0\" needs a prefix length: A.B.C.D/LEN, e.g. 10.90.32.0/24", 0, {}, {}},
    {"LengthOver32", "10.90.32.0/33", "\"10.90.32.0/33\": the prefix length must be a number from 0 to 32", 0, {}, {}},
    {"LeadingZeroLength",
     "10.90.32.0/024",
     "\"10.90.32.0/024\": the prefix length must be a number from 0 to 32",
     0,
     {},
     {}},
    {"EmptyLength", "10.90.32.0/", "\"10.90.32.0/\": the prefix length must be a number from 0 to 32", 0, {}, {}},
};

class ParseAddressRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(ParseAddressRangeTest, TakesANetworkOfAtMostASlash16)
{
    const RangeCase& c = GetParam();
    AddressRange range;
    std::string error;
    const bool parsed = ParseAddressRange(c.text, &range, &error);
    if (c.error != nullptr) {
        EXPECT_FALSE(parsed);
        EXPECT_EQ(error, c.error);
        return;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(range.Text(), c.text);
    EXPECT_EQ(range.HostCount(), c.hosts);
    EXPECT_EQ(range.Host(0), c.first);
    EXPECT_EQ(range.Host(c.hosts - 1), c.last);
    EXPECT_TRUE(range.Contains(c.first));
    EXPECT_TRUE(range.Contains(c.last));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseAddressRangeTest, testing::ValuesIn(RANGE_CASES),
                         orvel::test::CaseName<RangeCase>);

TEST(AddressRange, HostsRunInOrderAcrossOctetsAndStayInside)
{
    const AddressRange range{{10, 91, 0, 0}, 16};
    EXPECT_EQ(range.Host(254), (Octets{10, 91, 0, 255}));
    EXPECT_EQ(range.Host(255), (Octets{10, 91, 1, 0})) << "only the network's own first and last are left out";
    EXPECT_FALSE(range.Contains({10, 92, 0, 1}));
    EXPECT_FALSE(range.Contains({10, 90, 255, 255}));
}

TEST(AddressRange, OverlapIsAnyCommonAddress)
{
    const AddressRange wide{{10, 90, 0, 0}, 16};
    EXPECT_TRUE(Overlap(wide, AddressRange{{10, 90, 7, 0}, 24}));
    EXPECT_TRUE(Overlap(AddressRange{{10, 90, 7, 0}, 24}, wide));
    EXPECT_FALSE(Overlap(wide, AddressRange{{10, 91, 0, 0}, 24}));
    EXPECT_FALSE(Overlap(AddressRange{{10, 90, 7, 0}, 25}, AddressRange{{10, 90, 7, 128}, 25}));
    EXPECT_EQ(RangeOf({10, 10, 1, 77}, 24).Text(), "10.10.1.0/24");
}

}  // namespace
}  // namespace orvel::ctl
