// SPDX-License-Identifier: MIT
#include "net_settings.h"

#include <gtest/gtest.h>

namespace orvel::ctl {
namespace {

// Runs CheckNetSettings over a table of address, mask and gateway, and expects either acceptance
// or an error that contains the row's fragment.
TEST(CheckNetSettings, AcceptsUsableSettingsAndNamesTheFault)
{
    const struct {
        NetSettings settings;
        const char* fault;  // nullptr: accepted
    } cases[] = {
        {{{10, 10, 1, 50}, {255, 255, 255, 0}, {10, 10, 1, 1}}, nullptr},
        {{{10, 10, 1, 50}, {255, 255, 255, 0}, {0, 0, 0, 0}}, nullptr},
        {{{172, 16, 5, 4}, {255, 255, 240, 0}, {172, 16, 0, 1}}, nullptr},
        {{{10, 0, 0, 1}, {255, 255, 255, 252}, {10, 0, 0, 2}}, nullptr},
        {{{0, 10, 1, 50}, {255, 255, 255, 0}, {0, 10, 1, 1}}, "may not start with 0"},
        {{{127, 0, 0, 5}, {255, 0, 0, 0}, {0, 0, 0, 0}}, "loopback"},
        {{{224, 0, 0, 5}, {255, 255, 255, 0}, {0, 0, 0, 0}}, "multicast"},
        {{{250, 0, 0, 5}, {255, 255, 255, 0}, {0, 0, 0, 0}}, "reserved"},
        {{{255, 255, 255, 255}, {255, 255, 255, 0}, {0, 0, 0, 0}}, "the broadcast address"},
        {{{10, 10, 1, 0}, {255, 255, 255, 0}, {10, 10, 1, 1}}, "network address of its subnet /24"},
        {{{10, 10, 1, 255}, {255, 255, 255, 0}, {10, 10, 1, 1}}, "broadcast address of its subnet /24"},
        {{{10, 10, 1, 50}, {255, 0, 255, 0}, {10, 10, 1, 1}}, "must be contiguous"},
        {{{10, 10, 1, 50}, {0, 0, 0, 0}, {10, 10, 1, 1}}, "leaves no room"},
        {{{10, 10, 1, 50}, {255, 255, 255, 254}, {10, 10, 1, 51}}, "leaves no room"},
        {{{10, 10, 1, 50}, {255, 255, 255, 255}, {0, 0, 0, 0}}, "leaves no room"},
        {{{10, 10, 1, 50}, {255, 255, 255, 0}, {10, 10, 2, 1}}, "outside the subnet of 10.10.1.50/24"},
        {{{10, 10, 1, 50}, {255, 255, 255, 0}, {10, 10, 1, 50}}, "the device's own address"},
        {{{10, 10, 1, 50}, {255, 255, 255, 0}, {10, 10, 1, 255}}, "network or broadcast address"},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool ok = CheckNetSettings(c.settings, &error);
        // The null check must come first: find and the stream output in the other branch need a
        // real string.
        if (c.fault == nullptr) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok) << c.fault;
            EXPECT_NE(error.find(c.fault), std::string::npos) << "wanted \"" << c.fault << "\", got: " << error;
        }
    }
}

}  // namespace
}  // namespace orvel::ctl
