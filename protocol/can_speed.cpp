// SPDX-License-Identifier: MIT
#include "can_speed.h"

#include <array>

namespace orvel {
namespace {

struct CanSpeed {
    std::uint8_t code;
    std::string_view text;
};

// Lookup order of CanSpeedCode is the order of this table.
constexpr std::array<CanSpeed, 5> kSpeeds{{
    {26, "1000"},
    {27, "800"},
    {28, "500"},
    {29, "250"},
    {30, "100"},
}};

constexpr std::string_view kUnknown = "Неизвестная";

}  // namespace

std::string_view CanSpeedText(std::uint8_t code)
{
    for (const CanSpeed& speed : kSpeeds)
        if (speed.code == code)
            return speed.text;
    return kUnknown;
}

std::optional<std::uint8_t> CanSpeedCode(std::string_view text)
{
    for (const CanSpeed& speed : kSpeeds)
        if (speed.text == text)
            return speed.code;
    return std::nullopt;
}

}  // namespace orvel
