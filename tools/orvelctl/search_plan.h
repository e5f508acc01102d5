// SPDX-License-Identifier: MIT
// How a search beyond the workstation's own networks meets them: what it
// refuses to sweep, and through which of its parts each device was found.
#pragma once

#include <string>
#include <vector>

#include "address_range.h"
#include "device_report.h"
#include "invocation.h"

namespace orvel::ctl {

/// False, with the message, when a range or broadcast address of the plan
/// lies on one of the workstation's own networks: those are searched by
/// broadcast, and a sweep there would only add load.
bool CheckSearchPlan(const SearchPlan& plan, const std::vector<AddressRange>& localNetworks, std::string* error);

/// The range, local network or broadcast address through which the device
/// answered, as the operator gave or the system has it: "10.90.32.0/24",
/// "10.10.1.0/24", "10.90.33.255"; empty when none holds its address.
std::string FoundVia(const FoundDevice& device, const SearchPlan& plan, const std::vector<AddressRange>& localNetworks);

}  // namespace orvel::ctl
