// SPDX-License-Identifier: MIT
#include "search_plan.h"

#include <gtest/gtest.h>

#include "found_devices.h"

namespace orvel::ctl {
namespace {

// Tests two functions that compare addresses with a search plan and the workstation's networks.
// CheckSearchPlan decides before a search whether the plan may run and words the refusal; FoundVia
// tells afterwards which part of the plan or which local network a device belongs to. Both get the
// local networks as an argument, so this one list serves both tables.
const std::vector<AddressRange> LOCAL = {{{10, 10, 1, 0}, 24}, {{10, 10, 2, 0}, 24}};

TEST(CheckSearchPlan, RefusesWhatLiesOnTheWorkstationsOwnNetworks)
{
    const struct {
        SearchPlan plan;
        const char* error;  // nullptr: taken
    } cases[] = {
        {{true, {{{10, 90, 1, 0}, 24}, {{10, 91, 0, 0}, 16}}, {{10, 90, 2, 255}}}, nullptr},
        {{true, {{{10, 10, 2, 0}, 24}}, {}},
         "--network 10.10.2.0/24 overlaps this workstation's own network 10.10.2.0/24, which discover searches by "
         "broadcast: give only networks behind a router"},
        {{true, {{{10, 10, 0, 0}, 16}}, {}},
         "--network 10.10.0.0/16 overlaps this workstation's own network 10.10.1.0/24, which discover searches by "
         "broadcast: give only networks behind a router"},
        {{true, {{{10, 10, 1, 128}, 25}}, {}},
         "--network 10.10.1.128/25 overlaps this workstation's own network 10.10.1.0/24, which discover searches by "
         "broadcast: give only networks behind a router"},
        {{false, {}, {{10, 10, 1, 255}}},
         "--broadcast-to 10.10.1.255 is on this workstation's own network 10.10.1.0/24, which discover searches by "
         "broadcast already"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(CheckSearchPlan(c.plan, LOCAL, &error), c.error == nullptr) << error;
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
    }
}

TEST(FoundVia, NamesTheRangeTheLocalNetworkOrTheBroadcastAddress)
{
    const SearchPlan plan{true, {{{10, 90, 1, 0}, 24}}, {{10, 90, 2, 255}, {10, 90, 3, 127}}};
    FoundDevice behindMask = test::SettingsAnswer({10, 90, 3, 20}, 28);
    behindMask.config.mask = {255, 255, 255, 128};
    const struct {
        FoundDevice device;
        const char* via;
    } cases[] = {
        {test::SettingsAnswer({10, 90, 1, 21}, 28), "10.90.1.0/24"},
        {test::AppAnswer({10, 10, 2, 9}), "10.10.2.0/24"},
        {test::SettingsAnswer({10, 90, 2, 30}, 28), "10.90.2.255"},
        {behindMask, "10.90.3.127"},
        {test::AppAnswer({10, 90, 2, 31}), "10.90.2.255"},
        {test::AppAnswer({10, 90, 3, 5}), "10.90.3.127"},
        {test::AppAnswer({10, 90, 4, 5}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoundVia(c.device, plan, LOCAL), c.via)
            << static_cast<int>(c.device.ip[2]) << "." << static_cast<int>(c.device.ip[3]);
    SearchPlan only = plan;
    only.localNetworks = false;
    EXPECT_EQ(FoundVia(test::AppAnswer({10, 10, 2, 9}), only, LOCAL), "10.10.2.0/24")
        << "a device on a local network is on it, however it was asked";
}

}  // namespace
}  // namespace orvel::ctl
