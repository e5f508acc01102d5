// SPDX-License-Identifier: MIT
#include "search_plan.h"

#include <bit>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/ipv4_address.h"

namespace orvel::ctl {

bool CheckSearchPlan(const SearchPlan& plan, const std::vector<AddressRange>& localNetworks, std::string* error)
{
    for (const AddressRange& local : localNetworks) {
        for (const AddressRange& range : plan.ranges)
            if (Overlap(range, local)) {
                *error = "--network " + range.Text() + " overlaps this workstation's own network " + local.Text() +
                         ", which discover searches by broadcast: give only networks behind a router";
                return false;
            }
        for (const Octets& address : plan.broadcastTo)
            if (local.Contains(address)) {
                *error = "--broadcast-to " + FormatIpv4(address) + " is on this workstation's own network " +
                         local.Text() + ", which discover searches by broadcast already";
                return false;
            }
    }
    return true;
}

std::string FoundVia(const FoundDevice& device, const SearchPlan& plan, const std::vector<AddressRange>& localNetworks)
{
    for (const AddressRange& range : plan.ranges)
        if (range.Contains(device.ip))
            return range.Text();
    for (const AddressRange& local : localNetworks)
        if (local.Contains(device.ip))
            return local.Text();
    // A settings-mode device tells its mask, so its own broadcast address;
    // of an application-mode device only the address is known, and the
    // broadcast address that shares the most leading bits with it is taken.
    const Octets* best = nullptr;
    int bestBits = -1;
    for (const Octets& address : plan.broadcastTo) {
        if (device.hasConfig && DirectedBroadcast(device.ip, device.config.mask) == address)
            return FormatIpv4(address);
        const int bits = std::countl_zero(AddressValue(address) ^ AddressValue(device.ip));
        if (AddressValue(address) >= AddressValue(device.ip) && bits > bestBits) {
            best = &address;
            bestBits = bits;
        }
    }
    return best != nullptr ? FormatIpv4(*best) : std::string();
}

}  // namespace orvel::ctl
