// SPDX-License-Identifier: MIT
// The settings-mode datagram: 104 bytes, opcode in byte 0.
#pragma once

#include <array>
#include <cstdint>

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

using ConfigPacket = std::array<std::uint8_t, CONFIG_PACKET_SIZE>;
using Octets = std::array<std::uint8_t, 4>;  // display order: [0] is the first octet
using MacBytes = std::array<std::uint8_t, 6>;

/// Decoded configuration reply; addresses in display order.
struct DeviceConfig {
    MacBytes mac{};
    Octets mask{};
    Octets gateway{};
    std::uint8_t canSpeedCode = 0;
    std::uint8_t modeFlag = 0;  // 1 settings mode, 0 application mode
    Octets ip{};
};

/// Opcode-only request: PRESENCE, GET_CONFIG, TO_APP, COMMIT.
ConfigPacket MakeConfigRequest(std::uint8_t opcode);
ConfigPacket MakeSetMacRequest(const MacBytes& mac);
ConfigPacket MakeSetNetRequest(const Octets& ip, const Octets& mask, const Octets& gateway);
ConfigPacket MakeSetCanSpeedRequest(std::uint8_t code);

/// Decodes bytes 1..23 of a reply whose byte 0 is OP_GET_CONFIG. The caller
/// guarantees at least CONFIG_REPLY_MIN_SIZE bytes.
DeviceConfig DecodeConfigReply(const std::uint8_t* data, int length);

/// Wire order of an address: last octet at the lowest index.
void WriteWireAddress(std::uint8_t* at, const Octets& address);
Octets ReadWireAddress(const std::uint8_t* at);

}  // namespace orvel
