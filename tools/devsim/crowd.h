// SPDX-License-Identifier: MIT
// The scale mode: one query answered by a crowd of made-up devices with
// distinct addresses, to load the workstation's receive side.
#pragma once

#include <cstddef>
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
    bool byAddress = false;  // each member answers at its own address only: a network swept behind a router
};

/// count host addresses from base upwards, skipping those whose last octet
/// is 0 or 255; none when they would run past 223.255.255.254.
std::optional<std::vector<Octets>> CrowdAddresses(const Octets& base, int count);
/// Indices of the members that answer a query sent to destination, on the
/// settings channel (boot) or the application channel. By address, the
/// even members are in settings mode and the odd ones in application mode;
/// the member at the destination answers when its mode serves the channel,
/// and for the limited broadcast or the crowd network's own each member of
/// that mode does. Otherwise every member answers everything.
std::vector<std::size_t> CrowdAnswerers(const std::vector<Octets>& crowd, const CrowdOptions& options,
                                        const Octets& destination, bool boot);
/// The configuration reply of the crowd member at address.
ConfigPacket MakeCrowdConfigReply(const Octets& address, int prefix);

}  // namespace orvel::devsim
