// SPDX-License-Identifier: MIT
// What the operator typed, turned into the bytes the requests carry, read as
// StrtolHex and Atoi read (net/address_readings.h). Texts are UTF-8;
// everything here is pure and allocation-free.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvel {

inline constexpr int ADDRESS_TEXT_SIZE = 32;  // destination texts of the sends, terminator included

/// One MAC edit: the low 8 bits of StrtolHex ("-1" gives 0xFF, "g" gives 0).
std::uint8_t MacByte(std::string_view text);
/// One octet edit: the low 8 bits of Atoi (256 gives 0, -1 gives 255).
std::uint8_t OctetByte(std::string_view text);

/// Copies text into an address text buffer, cut to fit at a character boundary
/// and always terminated.
void CopyDestinationText(std::string_view text, char (&out)[ADDRESS_TEXT_SIZE]);
/// A destination for the sends, made from a window text.
struct DestinationText {
    explicit DestinationText(std::string_view source)
    {
        CopyDestinationText(source, text);
    }
    const char* c_str() const
    {
        return text;
    }
    char text[ADDRESS_TEXT_SIZE];
};

/// The four octet texts as typed, joined with "%s.%s.%s.%s" and cut to fit.
void JoinDottedText(const std::string_view (&octets)[4], char (&out)[ADDRESS_TEXT_SIZE]);

}  // namespace orvel
