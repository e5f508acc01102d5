// SPDX-License-Identifier: MIT
// The sends' reading of an address text, as the socket library reads it.
#include "net/address_readings.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(InetAddr, ReadsTheTextsTheSocketLibraryReads)
{
    const struct {
        const char* text;
        std::uint32_t value;  // first octet in the low byte
    } cases[] = {
        {"192.168.1.10", 0x0A01A8C0u}, {"10.77.1.2", 0x02014D0Au},
        {"0.0.0.0", 0x00000000u},      {"1.2.3.4 trailing", 0x04030201u},  // stops at white space
        {"10.1", 0x0100000Au},                                             // the last number fills the rest
        {"10.1.258", 0x0201010Au},     {"3232235786", 0x0A01A8C0u},        // one number: the whole address
        {"0x0A.010.0.1", 0x0100080Au},                                     // hexadecimal and octal pieces
        {"--", 0xFFFFFFFFu},           {"", 0xFFFFFFFFu},
        {"1.2.3.4.5", 0xFFFFFFFFu},    {"256.1.1.1", 0xFFFFFFFFu},
        {"1.2.3.256", 0xFFFFFFFFu},    {"1.2.65536", 0xFFFFFFFFu},
        {"09.1.1.1", 0xFFFFFFFFu},  // 9 is no octal digit
        {"0x.1.1.1", 0xFFFFFFFFu},     {"1.2.3.4x", 0xFFFFFFFFu},
        {" 1.2.3.4", 0xFFFFFFFFu},     {"4294967296", 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InetAddr(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace orvel
