// SPDX-License-Identifier: MIT
#include "net_settings.h"

#include <cstdint>

#include "net/address_readings.h"
#include "net/subnet.h"

namespace orvel::ctl {

// Checks a device's IPv4 settings by comparing addresses as 32-bit numbers, stopping at the first
// rule broken and writing the reason to *error, which stays as it was on success. CheckNetSettings
// first passes the device's own address through CheckHostAddress, then tests the mask. Only with a
// mask it has accepted does it split the addresses into network and host bits.
bool CheckHostAddress(const Octets& address, std::string_view role, std::string* error)
{
    const std::string subject = std::string(role) + " " + FormatIpv4(address) + " ";
    const unsigned first = address[0];
    if (first == 0)
        *error = subject + "is not usable: an address may not start with 0";
    else if (first == 127)
        *error = subject + "is a loopback address";
    else if (first >= 224 && first <= 239)
        *error = subject + "is a multicast address";
    else if (AddressValue(address) == 0xFFFFFFFFu)
        *error = subject + "is the broadcast address";
    else if (first >= 240)
        *error = subject + "is a reserved address";
    else
        return true;
    return false;
}

bool CheckNetSettings(const NetSettings& settings, std::string* error)
{
    if (!CheckHostAddress(settings.ip, "IP address", error))
        return false;
    // -1 marks a mask without a prefix length, which gets a different message from the lengths
    // refused below.
    const int prefix = PrefixOfMask(settings.mask).value_or(-1);
    if (prefix < 0) {
        *error = "mask " + FormatIpv4(settings.mask) + " is not a subnet mask: its one bits must be contiguous";
        return false;
    }
    if (prefix < 1 || prefix > 30) {
        *error = "mask " + FormatIpv4(settings.mask) + " leaves no room for a network: use /1 to /30";
        return false;
    }
    const std::uint32_t mask = AddressValue(settings.mask);
    const std::uint32_t ip = AddressValue(settings.ip);
    if ((ip & ~mask) == 0) {
        *error = "IP address " + FormatIpv4(settings.ip) + " is the network address of its subnet /" +
                 std::to_string(prefix);
        return false;
    }
    if ((ip & ~mask) == ~mask) {
        *error = "IP address " + FormatIpv4(settings.ip) + " is the broadcast address of its subnet /" +
                 std::to_string(prefix);
        return false;
    }
    const std::uint32_t gateway = AddressValue(settings.gateway);
    // No gateway is a valid choice and has to leave here, as the tests below would refuse 0.0.0.0.
    if (gateway == 0)
        return true;
    if ((gateway & mask) != (ip & mask)) {
        *error = "gateway " + FormatIpv4(settings.gateway) + " is outside the subnet of " + FormatIpv4(settings.ip) +
                 "/" + std::to_string(prefix);
        return false;
    }
    if (gateway == ip) {
        *error = "gateway " + FormatIpv4(settings.gateway) + " is the device's own address";
        return false;
    }
    if ((gateway & ~mask) == 0 || (gateway & ~mask) == ~mask) {
        *error = "gateway " + FormatIpv4(settings.gateway) + " is the network or broadcast address of the subnet";
        return false;
    }
    return true;
}

}  // namespace orvel::ctl
