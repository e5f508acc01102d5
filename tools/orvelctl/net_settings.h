// SPDX-License-Identifier: MIT
// The rules a device's network settings must meet before they are sent: a
// device given an unusable address would drop off the network for good.
#pragma once

#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel::ctl {

/// A single host's address: not 0.x.x.x, loopback, multicast, reserved or broadcast.
bool CheckHostAddress(const Octets& address, std::string_view role, std::string* error);
/// A host address, a contiguous mask of 1..30 bits with the address neither the
/// network nor the broadcast address, and a gateway inside the subnet (or 0.0.0.0 for none).
bool CheckNetSettings(const NetSettings& settings, std::string* error);

}  // namespace orvel::ctl
