// SPDX-License-Identifier: MIT
// Which answers come from distinct devices. Devices often leave the factory
// with one address, so an address can answer for several: a settings-mode
// device is told apart by its MAC address, while an application-mode
// announcement tells only the address and stands for one device.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "device_report.h"

namespace orvel::ctl {

/// Answers taken in as they come: each distinct device once, with its latest
/// answer, however many times it answered.
class DeviceTally {
public:
    /// True when the answer is from a device not seen before.
    bool Add(const FoundDevice& answer);
    std::size_t size() const
    {
        return m_devices.size();
    }
    /// As DistinctDevices of every answer added.
    std::vector<FoundDevice> Devices() const;

private:
    std::vector<FoundDevice> m_devices;  // in the order first seen
    std::map<std::tuple<Octets, std::string, std::string>, std::size_t> m_index;
};

/// Every distinct device once, with its latest answer, sorted by address;
/// sharedAddress set on each device whose address another one answers from.
std::vector<FoundDevice> DistinctDevices(const std::vector<FoundDevice>& answers);

/// What the operator reads about devices (all of one address) that share it:
/// which they are, and to change one device at a time.
std::string SharedAddressMessage(const std::vector<FoundDevice>& devicesAtAddress);

}  // namespace orvel::ctl
