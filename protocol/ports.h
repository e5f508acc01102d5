// SPDX-License-Identifier: MIT
// The four UDP ports of the two channels.
#pragma once

#include <cstdint>

namespace orvel {

inline constexpr std::uint16_t PORT_APP_DEVICE = 50024;   // application-mode requests
inline constexpr std::uint16_t PORT_APP_HOST = 50025;     // application-mode announcements
inline constexpr std::uint16_t PORT_BOOT_DEVICE = 50026;  // settings-mode requests
inline constexpr std::uint16_t PORT_BOOT_HOST = 50027;    // settings-mode replies

}  // namespace orvel
