// SPDX-License-Identifier: MIT
// Answers as the reply collector makes them, for the report and list tests.
#pragma once

#include "device_report.h"

namespace orvel::ctl::test {

/// A configuration reply: MAC 02:00 and the address, mask /24, gateway .1.
inline FoundDevice SettingsAnswer(Octets ip, std::uint8_t canCode = 28, std::uint8_t modeFlag = 1)
{
    FoundDevice device;
    device.ip = ip;
    device.hasConfig = true;
    device.config.ip = ip;
    device.config.mac = {0x02, 0x00, ip[0], ip[1], ip[2], ip[3]};
    device.config.mask = {255, 255, 255, 0};
    device.config.gateway = {ip[0], ip[1], ip[2], 1};
    device.config.canSpeedCode = canCode;
    device.config.modeFlag = modeFlag;
    return device;
}

/// An announcement: the address only.
inline FoundDevice AppAnswer(Octets ip)
{
    FoundDevice device;
    device.ip = ip;
    return device;
}

}  // namespace orvel::ctl::test
