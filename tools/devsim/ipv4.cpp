// SPDX-License-Identifier: MIT
#include "ipv4.h"

#include <arpa/inet.h>

#include <cstdio>

namespace orvel::devsim {

// Converts IPv4 addresses between text, octets and a 32-bit number, and does the subnet arithmetic
// on the number form, where the first octet is the highest byte. ToNumber and FromNumber are the
// bridge the mask functions rely on.
std::optional<Octets> ParseIpv4(std::string_view text)
{
    char buffer[INET_ADDRSTRLEN] = {};
    if (text.empty() || text.size() >= sizeof buffer)
        return std::nullopt;
    text.copy(buffer, text.size());
    in_addr address{};
    if (::inet_pton(AF_INET, buffer, &address) != 1)
        return std::nullopt;
    return FromNumber(ntohl(address.s_addr));
}

std::string FormatIpv4(const Octets& address)
{
    char text[INET_ADDRSTRLEN];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return text;
}

std::uint32_t ToNumber(const Octets& address)
{
    return std::uint32_t{address[0]} << 24 | std::uint32_t{address[1]} << 16 | std::uint32_t{address[2]} << 8 |
           std::uint32_t{address[3]};
}

Octets FromNumber(std::uint32_t value)
{
    return Octets{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                  static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

Octets MaskOfPrefix(int prefix)
{
    if (prefix <= 0)
        return Octets{};
    if (prefix >= 32)
        return FromNumber(0xFFFFFFFFu);
    // Prefix 24 shifts to 0x000000FF and inverts to 0xFFFFFF00. The returns above keep the shift
    // within 1..31; shifting by 32 would be undefined.
    return FromNumber(~(0xFFFFFFFFu >> prefix));
}

std::optional<int> PrefixOfMask(const Octets& mask)
{
    const std::uint32_t value = ToNumber(mask);
    int prefix = 0;
    while (prefix < 32 && (value & (0x80000000u >> prefix)) != 0)
        ++prefix;
    if (ToNumber(MaskOfPrefix(prefix)) != value)
        return std::nullopt;
    return prefix;
}

Octets DirectedBroadcast(const Octets& address, const Octets& mask)
{
    return FromNumber(ToNumber(address) | ~ToNumber(mask));
}

bool SameSubnet(const Octets& a, const Octets& b, const Octets& mask)
{
    return (ToNumber(a) & ToNumber(mask)) == (ToNumber(b) & ToNumber(mask));
}

bool IsAssignable(const Octets& address)
{
    const std::uint8_t first = address[0];
    // Leaves first octets 1..223 except 127.
    return first != 0 && first != 127 && first < 224;
}

}  // namespace orvel::devsim
