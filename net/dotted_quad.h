// SPDX-License-Identifier: MIT
// IPv4 address as a 32-bit value with the first octet in the low byte, so
// that its in-memory order is network byte order.
#pragma once

#include <cstdint>

#include "protocol/config_packet.h"

namespace orvel {

/// Four pieces read as signed decimal (like atoi), joined without masking:
/// "10.1" gives 0x0000010A, "1.2.3.4.5" reads as 1.2.3.4. Digits past 32 bits
/// wrap around where atoi would be undefined.
std::int32_t ParseDottedQuad(const char* text);
/// Writes "%d.%d.%d.%d" (each 0..255) into buffer (>= 16 bytes); returns it.
char* FormatDottedQuad(char* buffer, std::uint32_t value);

}  // namespace orvel
