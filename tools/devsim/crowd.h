// SPDX-License-Identifier: MIT
// The scale mode: one query answered by a crowd of made-up devices with
// distinct addresses, to load the workstation's receive side.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::devsim {

inline constexpr int CROWD_MAX = 100000;

struct CrowdOptions {
    int count = 0;
    Octets base{10, 20, 0, 1};
    int prefix = 16;
};

/// count host addresses from base upwards, skipping those whose last octet
/// is 0 or 255; none when they would run past 223.255.255.254.
std::optional<std::vector<Octets>> CrowdAddresses(const Octets& base, int count);
/// The configuration reply of the crowd member at address.
ConfigPacket MakeCrowdConfigReply(const Octets& address, int prefix);

}  // namespace orvel::devsim
