// SPDX-License-Identifier: MIT
// IPv4 addresses as the simulator holds them: four octets in display order,
// the same form the protocol records use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel::devsim {

/// Strict dotted-quad text (inet_pton rules) to octets, or none.
std::optional<Octets> ParseIpv4(std::string_view text);
std::string FormatIpv4(const Octets& address);

/// a.b.c.d as the number a*2^24 + b*2^16 + c*2^8 + d, and back.
std::uint32_t ToNumber(const Octets& address);
Octets FromNumber(std::uint32_t value);

/// Mask of a prefix length 0..32.
Octets MaskOfPrefix(int prefix);
/// Prefix length of a contiguous mask, or none for a mask with holes.
std::optional<int> PrefixOfMask(const Octets& mask);
Octets DirectedBroadcast(const Octets& address, const Octets& mask);
bool SameSubnet(const Octets& a, const Octets& b, const Octets& mask);

/// A unicast host address: not 0.0.0.0, not 255.255.255.255, not
/// loopback, multicast or reserved.
bool IsAssignable(const Octets& address);

}  // namespace orvel::devsim
