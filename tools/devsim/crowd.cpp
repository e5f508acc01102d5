// SPDX-License-Identifier: MIT
#include "crowd.h"

#include "net/address_readings.h"
#include "net/subnet.h"

namespace orvel::devsim {
namespace {

constexpr std::uint32_t LAST_UNICAST = 0xDFFFFFFEu;  // 223.255.255.254
constexpr std::uint8_t CAN_CODE_500 = 28;

}  // namespace

std::optional<std::vector<Octets>> CrowdAddresses(const Octets& base, int count)
{
    std::vector<Octets> addresses;
    addresses.reserve(static_cast<std::size_t>(count));
    std::uint32_t value = AddressValue(base);
    while (static_cast<int>(addresses.size()) < count) {
        if (value > LAST_UNICAST || !IsAssignable(AddressFromValue(value)))
            return std::nullopt;
        const std::uint8_t last = value & 0xFFu;
        if (last != 0 && last != 255)
            addresses.push_back(AddressFromValue(value));
        ++value;
    }
    return addresses;
}

std::optional<std::vector<Octets>> CrowdAddresses(const CrowdOptions& options)
{
    return CrowdAddresses(options.base, options.split ? 2 * options.count : options.count);
}

std::span<const Octets> CrowdOfChannel(const std::vector<Octets>& crowd, const CrowdOptions& options, bool replies)
{
    const std::span<const Octets> all(crowd);
    if (!options.split)
        return all;
    const std::size_t half = all.size() / 2;
    return replies ? all.first(half) : all.subspan(half);
}

ConfigPacket MakeCrowdConfigReply(const Octets& address, int prefix)
{
    // Locally administered MACs that carry the address, so each is unique.
    DeviceConfig config;
    config.mac = MacBytes{0x02, 0xC0, address[0], address[1], address[2], address[3]};
    config.mask = MaskOfPrefix(prefix);
    config.gateway = AddressFromValue((AddressValue(address) & AddressValue(config.mask)) + 1);
    config.canSpeedCode = CAN_CODE_500;
    config.modeFlag = MODE_FLAG_SETTINGS;
    config.ip = address;
    return EncodeConfigReply(config);
}

}  // namespace orvel::devsim
