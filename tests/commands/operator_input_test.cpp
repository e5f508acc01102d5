// SPDX-License-Identifier: MIT
#include "net/address_readings.h"
#include "ui/operator_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace orvel {
namespace {

// One row serves both parser suites. In each row byte is the low eight bits of value, so -2 goes
// with 0xFE and 0x1FF with 0xFF; a new row has to keep that relation.
struct ValueCase {
    const char* text;
    std::int32_t value;
    std::uint8_t byte;
};

// The name ctest shows: the text as C would write it, and what it gives.
void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << '"';
    for (const char* p = c.text; *p != '\0'; ++p) {
        // Without the cast, a byte such as 0xD0 would be negative where char is signed, and u >> 4
        // would index in front of the digit string.
        const auto u = static_cast<unsigned char>(*p);
        // Quotes and backslashes are escaped along with control and non-ASCII bytes, so a tab
        // shows as \x09 and the name stays unambiguous.
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\')
            *out << *p;
        else
            *out << "\\x"
                 << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 0x0F];
    }
    *out << "\" is " << c.value << ", byte " << static_cast<int>(c.byte);
}

class MacByteTest : public testing::TestWithParam<ValueCase> {};

TEST_P(MacByteTest, FollowsStrtolBase16AndKeepsLowByte)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(StrtolHex(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(MacByte(c.text), c.byte) << '"' << c.text << '"';
}

// Out-of-range texts clamp to 32 bits before the low byte is taken: "80000000" is one past
// INT32_MAX and gives 0xFF, while "-80000001" stops at INT32_MIN and gives 0x00. A prefix with no
// digit behind it, as in "0xg", still counts as the number 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, MacByteTest,
    testing::Values(ValueCase{"", 0, 0x00}, ValueCase{"0", 0, 0x00}, ValueCase{"ab", 0xAB, 0xAB},
                    ValueCase{"AB", 0xAB, 0xAB}, ValueCase{" a", 0x0A, 0x0A}, ValueCase{"\t\n\v\f\r7", 7, 0x07},
                    ValueCase{"-1", -1, 0xFF}, ValueCase{"+f", 15, 0x0F}, ValueCase{"g", 0, 0x00},
                    ValueCase{"1g", 1, 0x01}, ValueCase{"--", 0, 0x00}, ValueCase{"-", 0, 0x00},
                    ValueCase{"0x1f", 0x1F, 0x1F}, ValueCase{"0X1F", 0x1F, 0x1F}, ValueCase{"0x", 0, 0x00},
                    ValueCase{"0xg", 0, 0x00}, ValueCase{"-0x2", -2, 0xFE}, ValueCase{"x1", 0, 0x00},
                    ValueCase{"1ff", 0x1FF, 0xFF}, ValueCase{"100", 0x100, 0x00}, ValueCase{" -80", -0x80, 0x80},
                    ValueCase{"7fffffff", INT32_MAX, 0xFF}, ValueCase{"80000000", INT32_MAX, 0xFF},
                    ValueCase{"123456789abcdef01", INT32_MAX, 0xFF}, ValueCase{"-80000000", INT32_MIN, 0x00},
                    ValueCase{"-80000001", INT32_MIN, 0x00}, ValueCase{"-7fffffff", -INT32_MAX, 0x01},
                    ValueCase{"\xd0\x9f", 0, 0x00}));

class OctetByteTest : public testing::TestWithParam<ValueCase> {};

TEST_P(OctetByteTest, FollowsAtoiAndKeepsLowByte)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(Atoi(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(OctetByte(c.text), c.byte) << '"' << c.text << '"';
}

// atoi is undefined once the result does not fit an int, so the rows beyond that range pin
// clamping instead. "300" is 256 + 44, hence byte 44. The last literal is split because \x9f would
// otherwise take the following 1 as another hex digit.
INSTANTIATE_TEST_SUITE_P(Texts, OctetByteTest,
                         testing::Values(ValueCase{"", 0, 0}, ValueCase{"0", 0, 0}, ValueCase{"192", 192, 192},
                                         ValueCase{"255", 255, 255}, ValueCase{"256", 256, 0},
                                         ValueCase{"300", 300, 44}, ValueCase{"-1", -1, 255}, ValueCase{"007", 7, 7},
                                         ValueCase{" 10", 10, 10}, ValueCase{"+5", 5, 5}, ValueCase{"1a", 1, 1},
                                         ValueCase{"a1", 0, 0}, ValueCase{"--", 0, 0}, ValueCase{"- 1", 0, 0},
                                         ValueCase{"0x10", 0, 0}, ValueCase{"2147483647", INT32_MAX, 255},
                                         ValueCase{"2147483648", INT32_MAX, 255},
                                         ValueCase{"99999999999999999999", INT32_MAX, 255},
                                         ValueCase{"-2147483648", INT32_MIN, 0}, ValueCase{"-2147483649", INT32_MIN, 0},
                                         ValueCase{"\xd0\x9f"
                                                   "1",
                                                   0, 0}));

// Where the C library's result is defined and fits 32 bits, it is the oracle.
TEST(OperatorInputTest, AgreesWithTheCLibraryInRange)
{
    const char* pieces[] = {"", " ", "\t", "+", "-", "0", "0x", "0X", "7", "9", "a", "F", "g", "x", ".", "12", "ff"};
    for (const char* a : pieces)
        for (const char* b : pieces)
            for (const char* c : pieces) {
                const std::string text = std::string(a) + b + c;
                EXPECT_EQ(StrtolHex(text), std::strtol(text.c_str(), nullptr, 16)) << '"' << text << '"';
                EXPECT_EQ(Atoi(text), std::atoi(text.c_str())) << '"' << text << '"';
            }
}

TEST(DestinationTextTest, CopiesShortTextWhole)
{
    char out[ADDRESS_TEXT_SIZE];
    std::memset(out, 'x', sizeof out);
    CopyDestinationText("192.168.0.7", out);
    EXPECT_STREQ(out, "192.168.0.7");
    CopyDestinationText("", out);
    EXPECT_STREQ(out, "");
}

TEST(DestinationTextTest, CutsLongTextToFitWithTerminator)
{
    char out[ADDRESS_TEXT_SIZE];
    const std::string longText(40, '1');
    CopyDestinationText(longText, out);
    EXPECT_EQ(std::string(out), std::string(ADDRESS_TEXT_SIZE - 1, '1'));
}

TEST(DestinationTextTest, NeverSplitsACharacter)
{
    // 30 ASCII bytes and a two-byte letter: the letter would end at byte 32.
    char out[ADDRESS_TEXT_SIZE];
    CopyDestinationText(std::string(30, 'a') + "\xd0\x9f", out);
    EXPECT_EQ(std::string(out), std::string(30, 'a'));
    CopyDestinationText(std::string(29, 'a') + "\xd0\x9f", out);
    EXPECT_EQ(std::string(out), std::string(29, 'a') + "\xd0\x9f");
}

TEST(DestinationTextTest, JoinsOctetTextsAsTyped)
{
    char out[ADDRESS_TEXT_SIZE];
    const std::string_view typed[4] = {"256", " 01", "", "--"};
    JoinDottedText(typed, out);
    EXPECT_STREQ(out, "256. 01..--");
    const std::string_view plain[4] = {"10", "0", "0", "2"};
    JoinDottedText(plain, out);
    EXPECT_STREQ(out, "10.0.0.2");
}

TEST(DestinationTextTest, JoinCutsOverlongPiecesToFit)
{
    char out[ADDRESS_TEXT_SIZE];
    const std::string big(20, '9');
    const std::string_view typed[4] = {big, big, big, big};
    JoinDottedText(typed, out);
    EXPECT_EQ(std::string(out), big + "." + std::string(10, '9'));
}

}  // namespace
}  // namespace orvel
