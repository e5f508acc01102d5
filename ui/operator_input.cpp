// SPDX-License-Identifier: MIT
#include "operator_input.h"

#include <cstddef>

namespace orvel {

namespace {

constexpr std::int64_t kMagnitudeLimit = std::int64_t{1} << 31;  // |INT32_MIN|

bool IsBlank(char c)
{
    // The C locale's isspace set, without depending on the process locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, int base)
{
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

std::int32_t ParseInteger(std::string_view text, int base)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // strtol takes the prefix only when a hex digit follows it; "0x" alone reads as 0.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2], 16) >= 0)
        i += 2;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        // Past the limit every value saturates the same way; stop growing there.
        if (magnitude <= kMagnitudeLimit)
            magnitude = magnitude * base + digit;
    }
    if (negative)
        return magnitude >= kMagnitudeLimit ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    return magnitude >= kMagnitudeLimit ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

// Bytes of out that a terminated text of at most limit bytes may use, cut so that
// no UTF-8 sequence is split.
std::size_t FitToCharacter(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit)
        return length;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

}  // namespace

std::int32_t StrtolHex(std::string_view text)
{
    return ParseInteger(text, 16);
}

std::int32_t Atoi(std::string_view text)
{
    return ParseInteger(text, 10);
}

std::uint8_t MacByte(std::string_view text)
{
    return static_cast<std::uint8_t>(StrtolHex(text));
}

std::uint8_t OctetByte(std::string_view text)
{
    return static_cast<std::uint8_t>(Atoi(text));
}

void CopyDestinationText(std::string_view text, char (&out)[ADDRESS_TEXT_SIZE])
{
    const std::size_t length = FitToCharacter(text.data(), text.size(), ADDRESS_TEXT_SIZE - 1);
    text.copy(out, length);
    out[length] = '\0';
}

void JoinDottedText(const std::string_view (&octets)[4], char (&out)[ADDRESS_TEXT_SIZE])
{
    // Joined in a buffer with room for one more byte than fits, so the cut can see
    // whether it falls inside a character.
    char joined[ADDRESS_TEXT_SIZE + 1];
    std::size_t length = 0;
    for (int k = 0; k < 4 && length < sizeof joined; ++k) {
        if (k > 0)
            joined[length++] = '.';
        for (std::size_t c = 0; c < octets[k].size() && length < sizeof joined; ++c)
            joined[length++] = octets[k][c];
    }
    CopyDestinationText(std::string_view(joined, length), out);
}

}  // namespace orvel
