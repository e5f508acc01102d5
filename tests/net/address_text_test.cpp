// SPDX-License-Identifier: MIT
#include "net/address_readings.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvel {
namespace {

// Tables of accepted and rejected texts drive the IPv4, prefix and MAC parsers. In the IPv4 and
// MAC tests an accepted text is parsed and then formatted back, so one row checks both directions,
// while a rejected one must return false with a message containing the row's fragment. The prefix
// test has its own row type, because it compares octets and a length instead of text. Outputs are
// created anew for each row, so no row sees what an earlier one left behind.
struct TextCase {
    const char* text;
    bool valid;
    const char* expected;  // the value when valid, a part of the message otherwise
};

TEST(ParseIpv4, AcceptsExactlyFourDecimalPartsUpTo255)
{
    const TextCase cases[] = {
        {"10.10.1.50", true, "10.10.1.50"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"1.2.3.4", true, "1.2.3.4"},
        {"256.1.1.1", false, "\"256\" is above 255"},
        {"1.2.3.256", false, "\"256\" is above 255"},
        {"1.2.3.1000", false, "\"1000\" is above 255"},
        {"1.2.3", false, "it has 3 parts, an address has 4"},
        {"1", false, "it has 1 parts"},
        {"1.2.3.4.5", false, "more than 4 parts"},
        {"1.2.3.4.", false, "more than 4 parts"},
        {"1..3.4", false, "part 2 is empty"},
        {".1.2.3", false, "part 1 is empty"},
        {" 1.2.3.4", false, "unexpected character ' '"},
        {"1.2.3.4 ", false, "unexpected character ' '"},
        {"1.2.3.4x", false, "unexpected character 'x'"},
        {"+1.2.3.4", false, "unexpected character '+'"},
        {"-1.2.3.4", false, "unexpected character '-'"},
        {"1.2.3.0x4", false, "unexpected character 'x'"},
        {"01.2.3.4", false, "part \"01\" has a leading zero"},
        {"1.2.3.00", false, "leading zero"},
        {"1,2,3,4", false, "unexpected character ','"},
        {"", false, "an IPv4 address is missing"},
    };
    for (const TextCase& c : cases) {
        Octets value{9, 9, 9, 9};
        std::string error;
        const bool ok = ParseIpv4(c.text, &value, &error);
        EXPECT_EQ(ok, c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(FormatIpv4(value), c.expected);
        else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
            EXPECT_EQ(value, (Octets{9, 9, 9, 9})) << "a rejected text must leave the output alone: " << c.text;
        }
    }
}

TEST(ParseIpv4, QuotesTheRejectedText)
{
    // The table above matches fragments only; here the whole sentence is pinned, with the quoted
    // input in front.
    Octets value{};
    std::string error;
    ASSERT_FALSE(ParseIpv4("1.2.3", &value, &error));
    EXPECT_EQ(error, "\"1.2.3\" is not an IPv4 address: it has 3 parts, an address has 4 (a.b.c.d)");
}

TEST(ParseIpv4Prefix, TakesAnOptionalLengthFrom1To32)
{
    const struct {
        const char* text;
        bool valid;
        Octets address;
        int prefix;  // -1: none given
    } cases[] = {
        {"10.20.0.1/16", true, {10, 20, 0, 1}, 16},
        {"10.20.0.1", true, {10, 20, 0, 1}, -1},
        {"1.2.3.4/1", true, {1, 2, 3, 4}, 1},
        {"1.2.3.4/32", true, {1, 2, 3, 4}, 32},
        {"1.2.3.4/0", false, {}, -1},
        {"1.2.3.4/33", false, {}, -1},
        {"1.2.3.4/", false, {}, -1},
        {"1.2.3.4/+8", false, {}, -1},
        {"1.2.3.4/8x", false, {}, -1},
        {"1.2.3/8", false, {}, -1},
        {"01.2.3.4/8", false, {}, -1},
        {"/8", false, {}, -1},
    };
    for (const auto& c : cases) {
        Octets address{9, 9, 9, 9};
        std::optional<int> prefix;
        EXPECT_EQ(ParseIpv4Prefix(c.text, &address, &prefix), c.valid) << c.text;
        // Address and length in rejected rows are fillers and are not compared.
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.text;
            // An accepted length is at least 1, so -1 can stand for an empty optional without
            // clashing.
            EXPECT_EQ(prefix.value_or(-1), c.prefix) << c.text;
        }
    }
}

TEST(ParseMac, AcceptsSixHexPairsWithOneKindOfSeparator)
{
    // The expected text is the normal form, lower case with colons, whatever the input used. A
    // lone last digit counts as a missing pair, while " 1" has the right width and is refused for
    // its characters.
    const TextCase cases[] = {
        {"02:00:5e:10:00:01", true, "02:00:5e:10:00:01"},
        {"02-00-5E-10-00-0A", true, "02:00:5e:10:00:0a"},
        {"AA:bb:Cc:dD:ee:FF", true, "aa:bb:cc:dd:ee:ff"},
        {"02:00:5e:10:00", false, "expected six pairs"},
        {"02:00:5e:10:00:01:02", false, "expected six pairs"},
        {"02:00:5e:10:00:1", false, "expected six pairs"},
        {"02:00-5e:10:00:01", false, "one kind of separator"},
        {"02.00.5e.10.00.01", false, "separated by ':' or '-'"},
        {"02:00:5g:10:00:01", false, "\"5g\" is not a hexadecimal pair"},
        {"02:00:5e:10:00: 1", false, "\" 1\" is not a hexadecimal pair"},
        {"", false, "expected six pairs"},
    };
    for (const TextCase& c : cases) {
        MacBytes mac{};
        std::string error;
        const bool ok = ParseMac(c.text, &mac, &error);
        EXPECT_EQ(ok, c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(FormatMac(mac), c.expected);
        else
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace
}  // namespace orvel
