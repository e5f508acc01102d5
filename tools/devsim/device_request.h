// SPDX-License-Identifier: MIT
// A received datagram taken apart into the request a device acts on, or the
// reason it is dropped. Both channels demand exactly what the workstation
// sends: 104-byte packets on the settings port, one whole frame per datagram
// on the application port.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/config_packet.h"
#include "sim_device.h"

namespace orvel::devsim {

enum class RequestKind : std::uint8_t {
    GetConfig,
    Presence,
    SetMac,
    SetNet,
    SetCanSpeed,
    ToApp,
    Commit,
    AppDiscover,
    AppToSettings,
    Bad,
};

enum class BadReason : std::uint8_t {
    None,
    Length,  // not the size the request must have, or cut off by the receive buffer
    Opcode,  // an opcode or message type no device knows
    Frame,   // not exactly one complete frame
    Value,   // a set request carrying something a device can't take
};

const char* BadReasonName(BadReason reason);

struct DeviceRequest {
    RequestKind kind = RequestKind::Bad;
    BadReason bad = BadReason::None;
    MacBytes mac{};
    NetSettings net;
    std::uint8_t canSpeedCode = 0;
    std::string meaning;  // one phrase for the log
};

/// A datagram that arrived on the settings port.
DeviceRequest ParseBootRequest(const std::uint8_t* data, int length, bool truncated);
/// A datagram that arrived on the application port.
DeviceRequest ParseAppRequest(const std::uint8_t* data, int length, bool truncated);

}  // namespace orvel::devsim
