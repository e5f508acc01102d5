// SPDX-License-Identifier: MIT
// The readings of address and number texts, side by side, each for the one
// place that reads that way; and the tools' written forms. The transport's
// own reading of its table is ParseDottedQuad (dotted_quad.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel {

// The tools' strict reading: a value, or one English sentence that says what
// is wrong with the text. A piece above 255 makes the text wrong.

/// Exactly four decimal octets 0..255 joined by '.', no sign, blank or leading zero.
bool ParseIpv4(std::string_view text, Octets* out, std::string* error);
std::optional<Octets> ParseIpv4(std::string_view text);
/// An address as ParseIpv4 takes it, optionally followed by "/len" (1..32);
/// *prefix is set only when the text has one.
bool ParseIpv4Prefix(std::string_view text, Octets* address, std::optional<int>* prefix);
/// Six pairs of hexadecimal digits joined by ':' or by '-' (one kind throughout).
bool ParseMac(std::string_view text, MacBytes* out, std::string* error);

// The window's reading of what the operator typed into one edit, as the C
// library reads it. Beyond 32 bits the value saturates at INT32_MAX or
// INT32_MIN, as strtol does (atoi leaves it undefined).

/// strtol(text, nullptr, 16) with a 32-bit long: blanks skipped, optional
/// sign, optional 0x/0X, hex digits up to the first other character, 0
/// without a digit.
std::int32_t StrtolHex(std::string_view text);
/// atoi: blanks skipped, optional sign, decimal digits up to the first other
/// character, 0 without a digit.
std::int32_t Atoi(std::string_view text);

// The socket library's reading, which the sends reproduce. A number too large
// for the bytes it fills makes the whole text no address.

/// inet_addr: one to four numbers in C notation (decimal, 0 octal, 0x hex)
/// joined by dots, the last filling the remaining bytes; the result is a
/// dotted-quad value. A text that is no address gives 0xFFFFFFFF, the same
/// value as 255.255.255.255.
std::uint32_t InetAddr(const char* text);

/// "a.b.c.d", written by FormatDottedQuad.
std::string FormatIpv4(const Octets& address);
/// Lower-case pairs joined by ':'.
std::string FormatMac(const MacBytes& mac);

}  // namespace orvel
