// SPDX-License-Identifier: MIT
// The settings-mode datagram: 104 bytes, opcode in byte 0. Every field's
// place in it is known here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/ipv4_address.h"

namespace orvel {

inline constexpr int CONFIG_PACKET_SIZE = 104;
// A configuration reply is read up to and including its address at bytes 20..23.
inline constexpr int CONFIG_REPLY_MIN_SIZE = 24;

inline constexpr std::uint8_t OP_SET_MAC = 0xA1;
inline constexpr std::uint8_t OP_SET_NET = 0xA2;
inline constexpr std::uint8_t OP_SET_CAN_SPEED = 0xA4;
inline constexpr std::uint8_t OP_PRESENCE = 0xAA;
inline constexpr std::uint8_t OP_GET_CONFIG = 0xAB;
inline constexpr std::uint8_t OP_TO_APP = 0xAC;
inline constexpr std::uint8_t OP_COMMIT = 0xAD;

inline constexpr std::uint8_t MODE_FLAG_APP = 0;
inline constexpr std::uint8_t MODE_FLAG_SETTINGS = 1;

using ConfigPacket = std::array<std::uint8_t, CONFIG_PACKET_SIZE>;
using MacBytes = std::array<std::uint8_t, 6>;

/// Decoded configuration reply; addresses in display order.
struct DeviceConfig {
    MacBytes mac{};
    Octets mask{};
    Octets gateway{};
    std::uint8_t canSpeedCode = 0;
    std::uint8_t modeFlag = MODE_FLAG_APP;  // MODE_FLAG_SETTINGS, MODE_FLAG_APP, or neither
    Octets ip{};
};

/// The three addresses a set-net request carries together.
struct NetSettings {
    Octets ip{};
    Octets mask{};
    Octets gateway{};
};

/// Opcode-only request: PRESENCE, GET_CONFIG, TO_APP, COMMIT.
ConfigPacket MakeConfigRequest(std::uint8_t opcode);
ConfigPacket MakeSetMacRequest(const MacBytes& mac);
ConfigPacket MakeSetNetRequest(const Octets& ip, const Octets& mask, const Octets& gateway);
ConfigPacket MakeSetCanSpeedRequest(std::uint8_t code);

/// What a device reads from the set requests (the opcode is not checked).
MacBytes DecodeSetMacRequest(const ConfigPacket& request);
NetSettings DecodeSetNetRequest(const ConfigPacket& request);
std::uint8_t DecodeSetCanSpeedRequest(const ConfigPacket& request);

/// Decodes bytes 1..23 of a reply whose byte 0 is OP_GET_CONFIG; none when
/// length is below CONFIG_REPLY_MIN_SIZE, so nothing past length is read.
std::optional<DeviceConfig> DecodeConfigReply(const std::uint8_t* data, int length);
/// The reply a device sends to OP_GET_CONFIG: byte 0 OP_GET_CONFIG, the
/// record's fields, zeros elsewhere.
ConfigPacket EncodeConfigReply(const DeviceConfig& config);

/// The reply a device sends to OP_PRESENCE: byte 0 OP_PRESENCE and its address.
ConfigPacket EncodePresenceReply(const Octets& ip);
/// The device's address in a configuration or presence reply; none when
/// length is below CONFIG_REPLY_MIN_SIZE.
std::optional<Octets> DecodeReplyAddress(const std::uint8_t* data, int length);

}  // namespace orvel
