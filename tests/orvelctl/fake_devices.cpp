// SPDX-License-Identifier: MIT
#include "fake_devices.h"

#include <cstdio>

#include "address_text.h"
#include "protocol/app_messages.h"

namespace orvel::ctl::test {

namespace {

std::string Hex(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace

FakeDevice SettingsDevice(Octets ip, std::uint8_t canCode)
{
    FakeDevice device;
    device.config.ip = ip;
    device.config.mac = {0x02, 0x00, ip[0], ip[1], ip[2], ip[3]};
    device.config.mask = {255, 255, 255, 0};
    device.config.gateway = {ip[0], ip[1], ip[2], 1};
    device.config.canSpeedCode = canCode;
    device.config.modeFlag = 1;
    return device;
}

FakeDevice AppDevice(Octets ip)
{
    FakeDevice device = SettingsDevice(ip);
    device.config.modeFlag = 0;
    return device;
}

bool FakeDevices::BroadcastConfig(const ConfigPacket& packet)
{
    Note("config broadcast " + Hex(packet[0]));
    if (failSends)
        return false;
    for (FakeDevice& device : devices)
        Act(device, packet);
    return true;
}

bool FakeDevices::SendConfig(const Octets& to, const ConfigPacket& packet)
{
    Note("config " + FormatIpv4(to) + " " + Hex(packet[0]));
    if (failSends)
        return false;
    for (FakeDevice& device : devices)
        if (device.config.ip == to)
            Act(device, packet);
    return true;
}

bool FakeDevices::BroadcastApp(const std::uint8_t* message, std::int32_t length)
{
    Note("app broadcast " + Hex(message[0]));
    if (failSends)
        return false;
    if (length == APP_DISCOVER_SIZE && message[0] == MSG_APP_DISCOVER)
        for (const FakeDevice& device : devices)
            if (device.config.modeFlag == 0 && !device.silent) {
                std::uint8_t announce[APP_ANNOUNCE_MIN_SIZE] = {MSG_APP_ANNOUNCE, 0};
                WriteWireAddress(&announce[2], device.config.ip);
                m_replies.OnAppAnnounce(announce, APP_ANNOUNCE_MIN_SIZE);
            }
    return true;
}

bool FakeDevices::SendApp(const Octets& to, const std::uint8_t* message, std::int32_t length)
{
    Note("app " + FormatIpv4(to) + " " + Hex(message[0]));
    if (failSends)
        return false;
    for (FakeDevice& device : devices)
        if (device.config.ip == to && device.config.modeFlag == 0 && !device.ignoreModeChanges && length == 1 &&
            message[0] == MSG_APP_TO_SETTINGS)
            device.config.modeFlag = 1;
    return true;
}

bool FakeDevices::OnLocalNetwork(const Octets& address) const
{
    return address[0] == localNetwork[0] && address[1] == localNetwork[1] && address[2] == localNetwork[2];
}

std::vector<std::string> FakeDevices::Sent() const
{
    return m_sent;
}

void FakeDevices::Act(FakeDevice& device, const ConfigPacket& packet)
{
    if (device.config.modeFlag != 1)
        return;
    switch (packet[0]) {
    case OP_GET_CONFIG:
        Answer(device);
        break;
    case OP_SET_MAC:
    case OP_SET_NET:
    case OP_SET_CAN_SPEED:
        if (!device.ignoreSets) {
            device.staged = packet;
            device.hasStaged = true;
        }
        break;
    case OP_COMMIT:
        if (!device.hasStaged)
            break;
        device.hasStaged = false;
        if (device.staged[0] == OP_SET_MAC)
            for (std::size_t i = 0; i < device.config.mac.size(); ++i)
                device.config.mac[i] = device.staged[1 + i];
        if (device.staged[0] == OP_SET_NET) {
            device.config.ip = ReadWireAddress(&device.staged[1]);
            device.config.mask = ReadWireAddress(&device.staged[5]);
            device.config.gateway = ReadWireAddress(&device.staged[9]);
        }
        if (device.staged[0] == OP_SET_CAN_SPEED)
            device.config.canSpeedCode = device.staged[1];
        break;
    case OP_TO_APP:
        if (!device.ignoreModeChanges)
            device.config.modeFlag = 0;
        break;
    default:
        break;
    }
}

void FakeDevices::Answer(const FakeDevice& device)
{
    if (device.silent)
        return;
    ConfigPacket reply{};
    reply[0] = OP_GET_CONFIG;
    for (std::size_t i = 0; i < device.config.mac.size(); ++i)
        reply[1 + i] = device.config.mac[i];
    WriteWireAddress(&reply[7], device.config.mask);
    WriteWireAddress(&reply[11], device.config.gateway);
    reply[15] = device.config.canSpeedCode;
    reply[16] = device.config.modeFlag;
    WriteWireAddress(&reply[20], device.config.ip);
    m_replies.OnConfigReply(reply.data(), CONFIG_PACKET_SIZE);
}

void FakeDevices::Note(const std::string& text)
{
    m_sent.push_back(text);
    m_sys.Note(text);
}

}  // namespace orvel::ctl::test
