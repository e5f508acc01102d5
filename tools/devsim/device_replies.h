// SPDX-License-Identifier: MIT
// The datagrams a simulated device sends: its configuration reply and its
// framed announcement. The presence reply is EncodePresenceReply's.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::devsim {

struct SimDevice;

/// What a device in settings mode reports about itself.
DeviceConfig ConfigOf(const SimDevice& device);
ConfigPacket MakeConfigReply(const SimDevice& device);
/// The announcement message, framed.
std::vector<std::uint8_t> MakeAnnounceFrame(const Octets& ip);

}  // namespace orvel::devsim
