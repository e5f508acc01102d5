// SPDX-License-Identifier: MIT
#include "net/dotted_quad.h"

#include "net/address_readings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace orvel {
namespace {

// Pins down how dotted IPv4 text and 32-bit addresses turn into each other, first octet in the low
// byte. Fixed rows settle odd input and the buffer limit; the random test then chains parser and
// formatter in both directions and holds them against the strict parser and its helpers. A parse
// row carries its reason, which is printed when the row fails.
struct ParseCase {
    const char* text;
    std::uint32_t value;
    const char* why;
};

const ParseCase kParseCases[] = {
    {"192.168.1.10", 0x0A01A8C0u, "first octet in the low byte"},
    {"0.0.0.0", 0x00000000u, "all zero"},
    {"255.255.255.255", 0xFFFFFFFFu, "all ones"},
    {"10.1", 0x0000010Au, "missing pieces read as 0"},
    {"1.2.3.4.5", 0x04030201u, "a fifth piece is ignored"},
    {"1.2.3.4x", 0x04030201u, "text behind the fourth digits is ignored"},
    {" 1.2.3.4", 0x04030201u, "leading blank skipped"},
    {" 1.\t2.\n3. 4", 0x04030201u, "white space before every piece skipped"},
    {"+1.-2.3.4", 0xFFFFFE01u, "signs read; -2 is OR-ed in unmasked"},
    {"-1", 0xFFFFFFFFu, "a negative first piece covers every byte"},
    {"", 0x00000000u, "empty text"},
    {"256.1.1.1", 0x01010100u, "256 is not masked and runs into the second byte"},
    {"a.b.c.d", 0x00000000u, "no digits read as 0"},
    {"1..2.3", 0x03020001u, "an empty piece reads as 0"},
    {"1 .2.3.4", 0x04030201u, "digits end at the blank, the dot is found behind it"},
    {"4294967297.0.0.0", 0x00000001u, "digits past 32 bits wrap around"},
};

TEST(ParseDottedQuad, ReadsOddTextsLikeAtoiPieces)
{
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(static_cast<std::uint32_t>(ParseDottedQuad(c.text)), c.value) << '"' << c.text << "\": " << c.why;
}

TEST(FormatDottedQuad, WritesTheLowByteFirstAndStaysInSixteenBytes)
{
    const struct {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0x0A01A8C0u, "192.168.1.10"},
        {0x00000000u, "0.0.0.0"},
        {0xFFFFFFFFu, "255.255.255.255"},
        {0x000000FFu, "255.0.0.0"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The fill makes stray writes visible: the longest text is 15 characters plus the
        // terminator, so bytes 16 to 31 must still hold X.
        std::memset(buffer, 'X', sizeof buffer);
        // Compares pointers, not text: the result must be the caller's own buffer, which lets the
        // round trip use the call directly as an argument.
        EXPECT_EQ(FormatDottedQuad(buffer, c.value), buffer);
        EXPECT_STREQ(buffer, c.text);
        for (std::size_t i = 16; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'X') << "wrote past 16 bytes for " << c.text;
    }
}

TEST(DottedQuad, RoundTripsRandomAddresses)
{
    // The fixed seed repeats the same values on each run, so a failing address can be reproduced.
    std::mt19937 random(20261222u);
    std::uniform_int_distribution<std::uint32_t> any;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t value = any(random);
        char text[32];
        FormatDottedQuad(text, value);
        ASSERT_EQ(static_cast<std::uint32_t>(ParseDottedQuad(text)), value) << text;

        // And from text: four pieces 0..255 without leading zeros come back unchanged.
        const std::string pieces = std::to_string(value & 0xFF) + "." + std::to_string((value >> 8) & 0xFF) + "." +
                                   std::to_string((value >> 16) & 0xFF) + "." + std::to_string(value >> 24);
        ASSERT_STREQ(FormatDottedQuad(text, static_cast<std::uint32_t>(ParseDottedQuad(pieces.c_str()))),
                     pieces.c_str());

        // The strict parser of the tools reads such a text as the same address.
        const std::optional<Octets> octets = ParseIpv4(pieces);
        ASSERT_TRUE(octets.has_value()) << pieces;
        ASSERT_EQ(DottedQuadOf(*octets), value) << pieces;
        ASSERT_EQ(OctetsOf(value), *octets) << pieces;
        ASSERT_EQ(FormatIpv4(*octets), pieces);
    }
}

}  // namespace
}  // namespace orvel
