// SPDX-License-Identifier: MIT
#include "config_packet.h"

#include "wire_address.h"

namespace orvel {
namespace {

// Requests.
constexpr std::size_t REQUEST_MAC_AT = 1;
// Request fields start right behind the opcode in byte 0, and the kinds of request reuse the same
// bytes: byte 1 starts a MAC, an address or a CAN code, depending on the opcode.
constexpr std::size_t REQUEST_IP_AT = 1;
constexpr std::size_t REQUEST_MASK_AT = 5;
constexpr std::size_t REQUEST_GATEWAY_AT = 9;
constexpr std::size_t REQUEST_CAN_AT = 1;

// Replies.
constexpr std::size_t REPLY_MAC_AT = 1;
constexpr std::size_t REPLY_MASK_AT = 7;
constexpr std::size_t REPLY_GATEWAY_AT = 11;
constexpr std::size_t REPLY_CAN_AT = 15;
constexpr std::size_t REPLY_MODE_AT = 16;
// The address does not follow the mode byte directly: bytes 17 to 19 lie between them, which the
// encoders here leave zero and the decoders skip.
constexpr std::size_t REPLY_IP_AT = 20;
// The address is the last field read, at bytes 20 to 23, so one check against this minimum covers
// every read in the reply decoders.
static_assert(REPLY_IP_AT + 4 == CONFIG_REPLY_MIN_SIZE);

// The MAC is copied in array order, while addresses go through WriteWireAddress.
void WriteMac(std::uint8_t* at, const MacBytes& mac)
{
    for (std::size_t i = 0; i < mac.size(); ++i)
        at[i] = mac[i];
}

MacBytes ReadMac(const std::uint8_t* at)
{
    MacBytes mac{};
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = at[i];
    return mac;
}

}  // namespace

ConfigPacket MakeConfigRequest(std::uint8_t opcode)
{
    // Value-initialised, so every byte that a builder does not set goes out as zero.
    ConfigPacket packet{};
    packet[0] = opcode;
    return packet;
}

ConfigPacket MakeSetMacRequest(const MacBytes& mac)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_MAC);
    WriteMac(&packet[REQUEST_MAC_AT], mac);
    return packet;
}

ConfigPacket MakeSetNetRequest(const Octets& ip, const Octets& mask, const Octets& gateway)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_NET);
    WriteWireAddress(&packet[REQUEST_IP_AT], ip);
    WriteWireAddress(&packet[REQUEST_MASK_AT], mask);
    WriteWireAddress(&packet[REQUEST_GATEWAY_AT], gateway);
    return packet;
}

ConfigPacket MakeSetCanSpeedRequest(std::uint8_t code)
{
    ConfigPacket packet = MakeConfigRequest(OP_SET_CAN_SPEED);
    packet[REQUEST_CAN_AT] = code;
    return packet;
}

// The request decoders do not look at the opcode; the caller must have chosen the right one by
// byte 0 first.
MacBytes DecodeSetMacRequest(const ConfigPacket& request)
{
    return ReadMac(&request[REQUEST_MAC_AT]);
}

NetSettings DecodeSetNetRequest(const ConfigPacket& request)
{
    return NetSettings{ReadWireAddress(&request[REQUEST_IP_AT]), ReadWireAddress(&request[REQUEST_MASK_AT]),
                       ReadWireAddress(&request[REQUEST_GATEWAY_AT])};
}

std::uint8_t DecodeSetCanSpeedRequest(const ConfigPacket& request)
{
    return request[REQUEST_CAN_AT];
}

std::optional<DeviceConfig> DecodeConfigReply(const std::uint8_t* data, int length)
{
    // Only null and length are tested, not the opcode in byte 0. A longer datagram is accepted and
    // its extra bytes are ignored.
    if (data == nullptr || length < CONFIG_REPLY_MIN_SIZE)
        return std::nullopt;
    DeviceConfig config;
    config.mac = ReadMac(&data[REPLY_MAC_AT]);
    config.mask = ReadWireAddress(&data[REPLY_MASK_AT]);
    config.gateway = ReadWireAddress(&data[REPLY_GATEWAY_AT]);
    config.canSpeedCode = data[REPLY_CAN_AT];
    config.modeFlag = data[REPLY_MODE_AT];
    config.ip = ReadWireAddress(&data[REPLY_IP_AT]);
    return config;
}

// Mirror of DecodeConfigReply over the same offsets, so a changed offset moves both sides
// together. The reply carries the opcode of the request it answers.
ConfigPacket EncodeConfigReply(const DeviceConfig& config)
{
    ConfigPacket reply = MakeConfigRequest(OP_GET_CONFIG);
    WriteMac(&reply[REPLY_MAC_AT], config.mac);
    WriteWireAddress(&reply[REPLY_MASK_AT], config.mask);
    WriteWireAddress(&reply[REPLY_GATEWAY_AT], config.gateway);
    reply[REPLY_CAN_AT] = config.canSpeedCode;
    reply[REPLY_MODE_AT] = config.modeFlag;
    WriteWireAddress(&reply[REPLY_IP_AT], config.ip);
    return reply;
}

// The address sits where a configuration reply has it, so DecodeReplyAddress reads either kind;
// the other fields stay zero.
ConfigPacket EncodePresenceReply(const Octets& ip)
{
    ConfigPacket reply = MakeConfigRequest(OP_PRESENCE);
    WriteWireAddress(&reply[REPLY_IP_AT], ip);
    return reply;
}

std::optional<Octets> DecodeReplyAddress(const std::uint8_t* data, int length)
{
    // A presence reply must also have the full minimum length, although only its last four
    // required bytes are read.
    if (data == nullptr || length < CONFIG_REPLY_MIN_SIZE)
        return std::nullopt;
    return ReadWireAddress(&data[REPLY_IP_AT]);
}

}  // namespace orvel
