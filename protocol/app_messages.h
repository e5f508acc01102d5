// SPDX-License-Identifier: MIT
// Messages of the application-mode channel (before framing).
#pragma once

#include <cstdint>

#include "config_packet.h"

namespace orvel {

inline constexpr std::uint8_t MSG_APP_DISCOVER = 0x10;     // broadcast, 104-byte message
inline constexpr std::uint8_t MSG_APP_ANNOUNCE = 0x11;     // device to workstation
inline constexpr std::uint8_t MSG_APP_TO_SETTINGS = 0x18;  // unicast, 1-byte message

inline constexpr int APP_DISCOVER_SIZE = 104;
// Type, one uninterpreted byte, then the address at bytes 2..5.
inline constexpr int APP_ANNOUNCE_MIN_SIZE = 6;

struct AppAnnounce {
    Octets ip{};  // display order
};

using AppDiscoverMessage = std::array<std::uint8_t, APP_DISCOVER_SIZE>;
using AppAnnounceMessage = std::array<std::uint8_t, APP_ANNOUNCE_MIN_SIZE>;

AppDiscoverMessage MakeAppDiscover();
/// Whether a received datagram opens a frame whose message is an
/// announcement (its first two bytes), the only frames the workstation decodes.
bool StartsAnnounceFrame(const std::uint8_t* datagram, int length);
/// The announcement a device sends (before framing): type, 0, its address.
AppAnnounceMessage EncodeAppAnnounce(const AppAnnounce& announce);
/// Reads the address at bytes 2..5; bytes at or past length read as zero.
AppAnnounce DecodeAppAnnounce(const std::uint8_t* message, int length);

}  // namespace orvel
