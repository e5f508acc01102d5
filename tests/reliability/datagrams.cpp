// SPDX-License-Identifier: MIT
#include "datagrams.h"

#include <algorithm>
#include <cstdio>

#include "net/address_readings.h"
#include "protocol/app_messages.h"
#include "protocol/can_speed.h"
#include "protocol/frame_codec.h"
#include "protocol/config_packet.h"
#include "tools/devsim/device_replies.h"

namespace orvel::test {

// Builds the datagrams a simulated device sends and, separately, the text the window should show
// for them; Reply and ShownFor each spell out the MAC, mask and gateway, so a change in one needs
// the same change in the other.
Bytes Reply(const Quad& ip, std::uint8_t canCode, std::uint8_t modeFlag)
{
    const ConfigPacket reply = EncodeConfigReply(DeviceConfig{
        {0x02, 0x00, 0x00, ip[1], ip[2], ip[3]}, {255, 255, 0, 0}, {ip[0], ip[1], 0, 254}, canCode, modeFlag, ip});
    return Bytes(reply.begin(), reply.end());
}

Bytes Announcement(const Quad& ip)
{
    return devsim::MakeAnnounceFrame(ip);
}

Bytes AnnouncementHead(const Quad& ip)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{ip});
    // The fill value survives only in head[0]; the copy overwrites the rest.
    Bytes head(1 + message.size(), FRAME_START);
    std::copy(message.begin(), message.end(), head.begin() + 1);
    return head;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Dotted(const Quad& ip)
{
    return FormatIpv4(ip);
}

std::string SettingsLine(const Quad& ip)
{
    // The trailing space matters: flood_test.cpp finds rows by this ending and cuts 12 characters
    // (2 + 9 + 1) to get the address back.
    return Dotted(ip) + "  Настройка ";
}

std::string ApplicationLine(const Quad& ip)
{
    return Dotted(ip) + "  Приложение";
}

ShownReply ShownFor(const Quad& ip, std::uint8_t canCode)
{
    char mac[64];
    std::snprintf(mac, sizeof mac, "%2x : %2x : %2x : %2x : %2x : %2x", 2, 0, 0, ip[1], ip[2], ip[3]);
    return {mac,        Dotted(ip), "255.255.0.0", Dotted({ip[0], ip[1], 0, 254}), std::string(CanSpeedText(canCode)),
            "Настройка"};
}

}  // namespace orvel::test
