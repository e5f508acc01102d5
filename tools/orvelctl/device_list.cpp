// SPDX-License-Identifier: MIT
#include "device_list.h"

#include "net/address_readings.h"

namespace orvel::ctl {

bool DeviceTally::Add(const FoundDevice& answer)
{
    // One device: one address, one mode and one MAC address.
    const auto [entry, added] = m_index.try_emplace({answer.ip, ModeName(answer), MacName(answer)}, m_devices.size());
    if (added)
        m_devices.push_back(answer);
    else
        m_devices[entry->second] = answer;
    return added;
}

std::vector<FoundDevice> DeviceTally::Devices() const
{
    std::vector<FoundDevice> devices = m_devices;
    SortDevices(&devices);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const bool samePrevious = i > 0 && devices[i - 1].ip == devices[i].ip;
        const bool sameNext = i + 1 < devices.size() && devices[i + 1].ip == devices[i].ip;
        devices[i].sharedAddress = samePrevious || sameNext;
    }
    return devices;
}

std::vector<FoundDevice> DistinctDevices(const std::vector<FoundDevice>& answers)
{
    DeviceTally tally;
    for (const FoundDevice& answer : answers)
        tally.Add(answer);
    return tally.Devices();
}

std::string SharedAddressMessage(const std::vector<FoundDevice>& devicesAtAddress)
{
    if (devicesAtAddress.empty())
        return {};
    // The first address stands for all, so the caller must pass devices of a single address.
    const std::string address = FormatIpv4(devicesAtAddress.front().ip);
    std::string which;
    for (const FoundDevice& device : devicesAtAddress) {
        which += which.empty() ? "" : "; ";
        which += ModeName(device) + " mode";
        if (device.hasConfig)
            which += ", MAC " + MacName(device);
    }
    return std::to_string(devicesAtAddress.size()) + " devices answer from " + address + " (" + which +
           "): their answers cannot be told apart. Change one device at a time: leave only one of them connected, " +
           "give it an address of its own (orvelctl set-net " + address + " IP MASK GW), then connect the next one.\n";
}

}  // namespace orvel::ctl
