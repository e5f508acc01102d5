// SPDX-License-Identifier: MIT
// The one IPv4 address value, four octets in display order, with the two
// 32-bit forms it takes: the dotted-quad value the sockets take (first octet
// in the lowest byte, so that its in-memory order is network byte order on
// the little-endian machines we build for), and the number it reads as
// (first octet highest), for arithmetic and ordering.
#pragma once

#include <array>
#include <cstdint>

namespace orvel {

using Octets = std::array<std::uint8_t, 4>;  // display order: [0] is the first octet

constexpr std::uint32_t DottedQuadOf(const Octets& address)
{
    return std::uint32_t{address[0]} | std::uint32_t{address[1]} << 8 | std::uint32_t{address[2]} << 16 |
           std::uint32_t{address[3]} << 24;
}

constexpr Octets OctetsOf(std::uint32_t dottedQuad)
{
    return Octets{static_cast<std::uint8_t>(dottedQuad), static_cast<std::uint8_t>(dottedQuad >> 8),
                  static_cast<std::uint8_t>(dottedQuad >> 16), static_cast<std::uint8_t>(dottedQuad >> 24)};
}

/// a.b.c.d as the number a*2^24 + b*2^16 + c*2^8 + d, and back.
constexpr std::uint32_t AddressValue(const Octets& address)
{
    return DottedQuadOf(Octets{address[3], address[2], address[1], address[0]});
}

constexpr Octets AddressFromValue(std::uint32_t value)
{
    const Octets reversed = OctetsOf(value);
    return Octets{reversed[3], reversed[2], reversed[1], reversed[0]};
}

}  // namespace orvel
