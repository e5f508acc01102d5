// SPDX-License-Identifier: MIT
// The scale mode: one query answered by a crowd of made-up devices with
// distinct addresses, to load the workstation's receive side.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::devsim {

inline constexpr int CROWD_MAX = 100000;

struct CrowdOptions {
    int count = 0;
    Octets base{10, 20, 0, 1};
    int prefix = 16;
    // Each channel answered by a crowd of its own: count devices in settings
    // mode, then count more in application mode, as a plant of both kinds.
    bool split = false;
};

/// count host addresses from base upwards, skipping those whose last octet
/// is 0 or 255; none when they would run past 223.255.255.254.
std::optional<std::vector<Octets>> CrowdAddresses(const Octets& base, int count);
/// The addresses a crowd made of options holds: count, or twice count when split.
std::optional<std::vector<Octets>> CrowdAddresses(const CrowdOptions& options);
/// Those of crowd (as CrowdAddresses(options) made it) that answer in one
/// channel: all, or when split the first half (replies) or the second
/// (announcements).
std::span<const Octets> CrowdOfChannel(const std::vector<Octets>& crowd, const CrowdOptions& options, bool replies);
/// The configuration reply of the crowd member at address.
ConfigPacket MakeCrowdConfigReply(const Octets& address, int prefix);

}  // namespace orvel::devsim
