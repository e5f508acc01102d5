// SPDX-License-Identifier: MIT
// Device answers as the simulator builds them, and what the window shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel::test {

using Bytes = std::vector<std::uint8_t>;
using Quad = std::array<std::uint8_t, 4>;

/// A 104-byte configuration reply of a device in settings mode (flag 1):
/// MAC 02:00:00:a:b:c, mask 255.255.0.0, gateway a.b.0.254, CAN code.
Bytes Reply(const Quad& ip, std::uint8_t canCode = 28, std::uint8_t modeFlag = 1);
/// The framed announcement of ip (the 6-byte message 0x11 0x00 and the
/// address last octet first), escaped as a device sends it.
Bytes Announcement(const Quad& ip);

/// The start byte and the announcement of ip, unfinished (no end byte); ip
/// holds no frame control value, so nothing in it is escaped.
Bytes AnnouncementHead(const Quad& ip);

/// The bytes of a, then those of b.
Bytes operator+(Bytes a, const Bytes& b);

std::string Dotted(const Quad& ip);
std::string SettingsLine(const Quad& ip);
std::string ApplicationLine(const Quad& ip);

/// The members a settings-mode reply of Reply(ip, canCode) renders.
struct ShownReply {
    std::string mac, ip, mask, gateway, canSpeed, mode;
};
ShownReply ShownFor(const Quad& ip, std::uint8_t canCode = 28);

}  // namespace orvel::test
