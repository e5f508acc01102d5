// SPDX-License-Identifier: MIT
// CAN bus speed codes 26..30 and the texts the window shows for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvel {

inline constexpr std::uint8_t CAN_SPEED_FIRST_CODE = 26;
inline constexpr std::uint8_t CAN_SPEED_LAST_CODE = 30;

/// UTF-8 text for a code; "Неизвестная" outside 26..30.
std::string_view CanSpeedText(std::uint8_t code);
/// Exact, case-sensitive match of the whole text, or none.
std::optional<std::uint8_t> CanSpeedCode(std::string_view text);

}  // namespace orvel
