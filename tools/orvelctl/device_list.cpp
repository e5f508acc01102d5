// SPDX-License-Identifier: MIT
#include "device_list.h"

#include "net/address_readings.h"

namespace orvel::ctl {

namespace {

bool SameDevice(const FoundDevice& a, const FoundDevice& b)
{
    return a.ip == b.ip && ModeName(a) == ModeName(b) && MacName(a) == MacName(b);
}

}  // namespace

std::vector<FoundDevice> DistinctDevices(const std::vector<FoundDevice>& answers)
{
    std::vector<FoundDevice> devices;
    for (const FoundDevice& answer : answers) {
        bool known = false;
        for (FoundDevice& device : devices)
            if (SameDevice(device, answer)) {
                device = answer;
                known = true;
            }
        if (!known)
            devices.push_back(answer);
    }
    SortDevices(&devices);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const bool samePrevious = i > 0 && devices[i - 1].ip == devices[i].ip;
        const bool sameNext = i + 1 < devices.size() && devices[i + 1].ip == devices[i].ip;
        devices[i].sharedAddress = samePrevious || sameNext;
    }
    return devices;
}

std::string SharedAddressMessage(const std::vector<FoundDevice>& devicesAtAddress)
{
    if (devicesAtAddress.empty())
        return {};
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
