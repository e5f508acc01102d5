// SPDX-License-Identifier: MIT
// The socket library's own reading of an address text, as the sends use it.
#pragma once

#include <cstdint>

namespace orvel {

/// inet_addr: one to four numbers in C notation (decimal, 0 octal, 0x hex)
/// joined by dots, the last filling the remaining bytes; the result is a
/// dotted-quad value. A text that is no address gives 0xFFFFFFFF, the same
/// value as 255.255.255.255.
std::uint32_t InetAddr(const char* text);

}  // namespace orvel
