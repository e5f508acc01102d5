// SPDX-License-Identifier: MIT
#include "protocol/can_speed.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orvel {
namespace {

constexpr std::string_view kUnknown = "Неизвестная";

struct SpeedCase {
    std::uint8_t code;
    std::string_view text;
};

constexpr SpeedCase kSpeeds[] = {
    {26, "1000"}, {27, "800"}, {28, "500"}, {29, "250"}, {30, "100"},
};

TEST(CanSpeedTest, KnownCodesMapBothWays)
{
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CanSpeedText(c.code), c.text);
        EXPECT_EQ(CanSpeedCode(c.text), std::optional<std::uint8_t>(c.code));
    }
}

TEST(CanSpeedTest, EveryOtherCodeIsUnknown)
{
    for (int code = 0; code < 256; ++code) {
        if (code >= CAN_SPEED_FIRST_CODE && code <= CAN_SPEED_LAST_CODE)
            continue;
        EXPECT_EQ(CanSpeedText(static_cast<std::uint8_t>(code)), kUnknown) << "code " << code;
    }
    EXPECT_EQ(CanSpeedText(25), kUnknown);
    EXPECT_EQ(CanSpeedText(31), kUnknown);
}

TEST(CanSpeedTest, OnlyTheWholeExactTextHasACode)
{
    const std::string_view noCode[] = {
        "0800",                        // leading zero
        "800 ",                        // trailing blank
        " 800",                        // leading blank
        "8 00",                        // blank between the digits
        "",                            // empty
        "80",                          // a prefix of a speed text
        "8000",                        // a speed text as a prefix
        std::string_view("800\0", 4),  // embedded NUL
        "1 000",
        "1000k",
        "Неизвестная",  // display-only text never maps back
        "26",           // the code itself is not a text
    };
    for (std::string_view text : noCode)
        EXPECT_EQ(CanSpeedCode(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace orvel
