// SPDX-License-Identifier: MIT
#include "dotted_quad.h"

#include <cstdio>
#include <cstring>

#include "address_characters.h"

namespace orvel {
namespace {

// atoi without its undefined overflow: digits beyond 32 bits wrap around
// (where the window's Atoi saturates: this value is ORed into the table).
std::uint32_t ReadPiece(const char* p)
{
    while (IsBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    std::uint32_t value = 0;
    for (; IsDigit(*p); ++p)
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return negative ? 0u - value : value;
}

}  // namespace

std::int32_t ParseDottedQuad(const char* text)
{
    std::uint32_t value = 0;
    const char* piece = text;
    for (int shift = 0; shift < 32; shift += 8) {
        value |= ReadPiece(piece) << shift;
        const char* dot = std::strchr(piece, '.');
        // With no dot left, piece moves to the terminating NUL, so the remaining rounds read 0.
        piece = dot != nullptr ? dot + 1 : piece + std::strlen(piece);
    }
    return static_cast<std::int32_t>(value);
}

char* FormatDottedQuad(char* buffer, std::uint32_t value)
{
    std::snprintf(buffer, 16, "%u.%u.%u.%u", value & 0xFFu, (value >> 8) & 0xFFu, (value >> 16) & 0xFFu,
                  (value >> 24) & 0xFFu);
    return buffer;
}

}  // namespace orvel
