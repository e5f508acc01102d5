// SPDX-License-Identifier: MIT
#include "crowd.h"

#include <algorithm>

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

std::vector<std::size_t> CrowdAnswerers(const std::vector<Octets>& crowd, const CrowdOptions& options,
                                        const Octets& destination, bool boot)
{
    std::vector<std::size_t> answerers;
    // Even positions in the crowd serve the boot channel and odd ones the application channel, so
    // a member's mode follows from its index alone.
    const std::size_t mode = boot ? 0 : 1;  // index parity of the members that serve the channel
    const bool broadcast = destination == Octets{255, 255, 255, 255} ||
                           destination == DirectedBroadcast(options.base, MaskOfPrefix(options.prefix));
    if (!options.byAddress || broadcast) {
        for (std::size_t i = 0; i < crowd.size(); ++i)
            if (!options.byAddress || i % 2 == mode)
                answerers.push_back(i);
        return answerers;
    }
    // The members are in ascending order.
    const auto at = std::lower_bound(crowd.begin(), crowd.end(), destination, [](const Octets& a, const Octets& b) {
        return AddressValue(a) < AddressValue(b);
    });
    // The end check must come first, as a destination above the last member has no element to
    // compare.
    if (at != crowd.end() && *at == destination && static_cast<std::size_t>(at - crowd.begin()) % 2 == mode)
        answerers.push_back(static_cast<std::size_t>(at - crowd.begin()));
    return answerers;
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
