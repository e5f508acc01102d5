// SPDX-License-Identifier: MIT
// Arithmetic on IPv4 addresses held as four octets in display order, the
// form the protocol records use: values, masks, subnets.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/config_packet.h"

namespace orvel {

/// Mask of a prefix length 0..32.
Octets MaskOfPrefix(int prefix);
/// Prefix length of a contiguous mask, or none for a mask with holes.
std::optional<int> PrefixOfMask(const Octets& mask);
Octets DirectedBroadcast(const Octets& address, const Octets& mask);
bool SameSubnet(const Octets& a, const Octets& b, const Octets& mask);

/// A unicast host address: not 0.0.0.0, not 255.255.255.255, not
/// loopback, multicast or reserved.
bool IsAssignable(const Octets& address);

}  // namespace orvel
