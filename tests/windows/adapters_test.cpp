// SPDX-License-Identifier: MIT
// The adapter list of the IP Helper interface, read inside a network
// namespace whose addresses the caller made (lab_adapters_test.sh) and names
// in ORVEL_EXPECT_ADDRESSES as "address/mask address/mask ...".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/sys.h"

namespace {

TEST(AdapterListTest, ListsTheNamespacesAddressesWithTheirMasks)
{
    const char* expected = std::getenv("ORVEL_EXPECT_ADDRESSES");
    if (expected == nullptr)
        GTEST_SKIP() << "runs inside the namespace of lab_adapters_test.sh";
    std::vector<std::string> want;
    std::istringstream words(expected);
    for (std::string word; words >> word;)
        want.push_back(word);

    orvel::sys::Sys os;
    std::vector<orvel::sys::AdapterAddress> list;
    ASSERT_TRUE(os.AdapterAddresses(&list));
    std::vector<std::string> got;
    for (const auto& entry : list) {
        EXPECT_FALSE(entry.adapter.empty());
        got.push_back(entry.address + "/" + entry.mask);
    }
    // The system's adapter order is its own; the set and each mask are ours.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

}  // namespace
