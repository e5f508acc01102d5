// SPDX-License-Identifier: MIT
// The four sends the commands need, so that they run against the real
// transport or against a scripted device in tests.
#pragma once

#include <cstdint>

#include "protocol/config_packet.h"

namespace orvel::ctl {

class Link {
public:
    virtual ~Link() = default;
    /// Each returns false when nothing could be sent.
    virtual bool BroadcastConfig(const ConfigPacket& packet) = 0;
    virtual bool SendConfig(const Octets& device, const ConfigPacket& packet) = 0;
    virtual bool BroadcastApp(const std::uint8_t* message, std::int32_t length) = 0;
    virtual bool SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length) = 0;
    /// Whether the address lies on one of the workstation's own networks.
    virtual bool OnLocalNetwork(const Octets& address) const = 0;
};

}  // namespace orvel::ctl
