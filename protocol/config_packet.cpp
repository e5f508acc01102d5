// SPDX-License-Identifier: MIT
#include "config_packet.h"

namespace orvel {

ConfigPacket MakeConfigRequest(std::uint8_t opcode)
{
    ConfigPacket packet{};
    packet[0] = opcode;
    return packet;
}

ConfigPacket MakeSetMacRequest(const MacBytes& mac)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_MAC);
    for (std::size_t i = 0; i < mac.size(); ++i)
        packet[1 + i] = mac[i];
    return packet;
}

ConfigPacket MakeSetNetRequest(const Octets& ip, const Octets& mask, const Octets& gateway)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_NET);
    WriteWireAddress(&packet[1], ip);
    WriteWireAddress(&packet[5], mask);
    WriteWireAddress(&packet[9], gateway);
    return packet;
}

ConfigPacket MakeSetCanSpeedRequest(std::uint8_t code)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_CAN_SPEED);
    packet[1] = code;
    return packet;
}

DeviceConfig DecodeConfigReply(const std::uint8_t* data, int /*length*/)
{
    DeviceConfig config;
    for (std::size_t i = 0; i < config.mac.size(); ++i)
        config.mac[i] = data[1 + i];
    config.mask = ReadWireAddress(&data[7]);
    config.gateway = ReadWireAddress(&data[11]);
    config.canSpeedCode = data[15];
    config.modeFlag = data[16];
    config.ip = ReadWireAddress(&data[20]);
    return config;
}

void WriteWireAddress(std::uint8_t* at, const Octets& address)
{
    for (std::size_t i = 0; i < address.size(); ++i)
        at[3 - i] = address[i];
}

Octets ReadWireAddress(const std::uint8_t* at)
{
    return Octets{at[3], at[2], at[1], at[0]};
}

}  // namespace orvel
