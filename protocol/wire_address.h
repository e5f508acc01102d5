// SPDX-License-Identifier: MIT
// The byte order of an address inside a datagram: last octet at the lowest
// index. Only the protocol's own encoders and decoders use it.
#pragma once

#include <cstdint>

#include "config_packet.h"

namespace orvel {

void WriteWireAddress(std::uint8_t* at, const Octets& address);
Octets ReadWireAddress(const std::uint8_t* at);

}  // namespace orvel
