// SPDX-License-Identifier: MIT
// The datagrams a device sends: the configuration and presence replies of
// the settings mode and the framed announcement of the application mode.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::devsim {

struct SimDevice;

/// 104 bytes: MAC 1..6, mask 7..10, gateway 11..14, CAN code 15, mode flag
/// 16 = 1, IP 20..23; addresses last octet first.
ConfigPacket MakeConfigReply(const MacBytes& mac, const Octets& ip, const Octets& mask, const Octets& gateway,
                             std::uint8_t canSpeedCode);
ConfigPacket MakeConfigReply(const SimDevice& device);
/// 104 bytes: 0xAA, the IP at 20..23.
ConfigPacket MakePresenceReply(const Octets& ip);
/// The announcement message (0x11, 0, IP last octet first), framed.
std::vector<std::uint8_t> MakeAnnounceFrame(const Octets& ip);

}  // namespace orvel::devsim
