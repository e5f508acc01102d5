// SPDX-License-Identifier: MIT
// Strict text forms of IPv4 and MAC addresses, as the tools read and write
// them. Every parser either yields a value or says, in one English sentence,
// what is wrong with the text. The lenient dotted-quad reading of the
// transport is ParseDottedQuad's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel {

/// Exactly four decimal octets 0..255 joined by '.', no sign, blank or leading zero.
bool ParseIpv4(std::string_view text, Octets* out, std::string* error);
std::optional<Octets> ParseIpv4(std::string_view text);
/// An address as ParseIpv4 takes it, optionally followed by "/len" (1..32);
/// *prefix is set only when the text has one.
bool ParseIpv4Prefix(std::string_view text, Octets* address, std::optional<int>* prefix);
/// Six pairs of hexadecimal digits joined by ':' or by '-' (one kind throughout).
bool ParseMac(std::string_view text, MacBytes* out, std::string* error);

/// "a.b.c.d", written by FormatDottedQuad.
std::string FormatIpv4(const Octets& address);
/// Lower-case pairs joined by ':'.
std::string FormatMac(const MacBytes& mac);

}  // namespace orvel
