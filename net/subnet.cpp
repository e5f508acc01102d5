// SPDX-License-Identifier: MIT
#include "subnet.h"

namespace orvel {

Octets MaskOfPrefix(int prefix)
{
    if (prefix <= 0)
        return Octets{};
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; 24 gives ~0xFF, or
    // 255.255.255.0.
    if (prefix >= 32)
        return AddressFromValue(0xFFFFFFFFu);
    return AddressFromValue(~(0xFFFFFFFFu >> prefix));
}

std::optional<int> PrefixOfMask(const Octets& mask)
{
    const std::uint32_t value = AddressValue(mask);
    int prefix = 0;
    while (prefix < 32 && (value & (0x80000000u >> prefix)) != 0)
        ++prefix;
    if (AddressValue(MaskOfPrefix(prefix)) != value)
        return std::nullopt;
    return prefix;
}

Octets DirectedBroadcast(const Octets& address, const Octets& mask)
{
    return AddressFromValue(AddressValue(address) | ~AddressValue(mask));
}

bool SameSubnet(const Octets& a, const Octets& b, const Octets& mask)
{
    return (AddressValue(a) & AddressValue(mask)) == (AddressValue(b) & AddressValue(mask));
}

bool IsAssignable(const Octets& address)
{
    const std::uint8_t first = address[0];
    // Refuses 0.x, loopback and everything from multicast (224) up, by the first octet alone.
    return first != 0 && first != 127 && first < 224;
}

}  // namespace orvel
