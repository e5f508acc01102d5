// SPDX-License-Identifier: MIT
#include "operator_input.h"

#include <cstddef>

#include "net/address_readings.h"

namespace orvel {

namespace {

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
