// SPDX-License-Identifier: MIT
// Strict text forms of the values an operator types: IPv4 addresses, subnet
// masks and MAC addresses. Every parser either yields a value or says, in one
// English sentence, what is wrong with the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel::ctl {

/// Exactly four decimal octets 0..255 joined by '.', no sign, blank or leading zero.
bool ParseIpv4(std::string_view text, Octets* out, std::string* error);
/// Six pairs of hexadecimal digits joined by ':' or by '-' (one kind throughout).
bool ParseMac(std::string_view text, MacBytes* out, std::string* error);

std::string FormatIpv4(const Octets& address);
/// Lower-case pairs joined by ':'.
std::string FormatMac(const MacBytes& mac);

/// The address as a number, first octet most significant.
std::uint32_t AddressValue(const Octets& address);
/// Number of leading one bits when the mask is contiguous, otherwise -1.
int MaskPrefixLength(const Octets& mask);

}  // namespace orvel::ctl
