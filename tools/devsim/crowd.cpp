// SPDX-License-Identifier: MIT
#include "crowd.h"

#include "device_replies.h"
#include "ipv4.h"

namespace orvel::devsim {
namespace {

constexpr std::uint32_t LAST_UNICAST = 0xDFFFFFFEu;  // 223.255.255.254
constexpr std::uint8_t CAN_CODE_500 = 28;

}  // namespace

std::optional<std::vector<Octets>> CrowdAddresses(const Octets& base, int count)
{
    std::vector<Octets> addresses;
    addresses.reserve(static_cast<std::size_t>(count));
    std::uint32_t value = ToNumber(base);
    while (static_cast<int>(addresses.size()) < count) {
        if (value > LAST_UNICAST || !IsAssignable(FromNumber(value)))
            return std::nullopt;
        const std::uint8_t last = value & 0xFFu;
        if (last != 0 && last != 255)
            addresses.push_back(FromNumber(value));
        ++value;
    }
    return addresses;
}

ConfigPacket MakeCrowdConfigReply(const Octets& address, int prefix)
{
    const Octets mask = MaskOfPrefix(prefix);
    const Octets gateway = FromNumber((ToNumber(address) & ToNumber(mask)) + 1);
    // Locally administered MACs that carry the address, so each is unique.
    const MacBytes mac{0x02, 0xC0, address[0], address[1], address[2], address[3]};
    return MakeConfigReply(mac, address, mask, gateway, CAN_CODE_500);
}

}  // namespace orvel::devsim
