// SPDX-License-Identifier: MIT
// What discover and show print: a table for people, JSON and CSV for scripts.
#pragma once

#include <string>
#include <vector>

#include "invocation.h"
#include "protocol/config_packet.h"

namespace orvel::ctl {

/// A device as it answered: a configuration reply in settings mode, only an
/// announcement (so only its address) in application mode.
struct FoundDevice {
    Octets ip{};
    bool hasConfig = false;
    DeviceConfig config{};
    bool sharedAddress = false;  // another device answered from the same address
    std::string via;             // discover: the network or range it was found through
};

/// "settings", "application", or "unknown (N)" for another mode flag.
std::string ModeName(const FoundDevice& device);
/// The speed text in kbit/s, or "unknown (N)" for a code outside the table.
std::string CanSpeedName(std::uint8_t code);
/// "02:00:0a:00:00:05" in settings mode; an application-mode device tells none.
std::string MacName(const FoundDevice& device);

/// Sorted by address, then mode; the same address in both modes stays twice.
void SortDevices(std::vector<FoundDevice>* devices);

/// Every device, one row or object each; the table marks a shared address
/// with '*'. JSON and CSV tell "found_via" always, the table in a column of
/// its own when viaColumn is set (a search beyond the local networks).
std::string FormatDeviceList(const std::vector<FoundDevice>& devices, OutputFormat format, bool viaColumn = false);
/// One device in detail: "field: value" lines, one JSON object, or a CSV row.
std::string FormatDevice(const FoundDevice& device, OutputFormat format);

}  // namespace orvel::ctl
