// SPDX-License-Identifier: MIT
#include "device_replies.h"

#include "protocol/app_messages.h"
#include "protocol/frame_codec.h"
#include "sim_device.h"

namespace orvel::devsim {
namespace {

constexpr int REPLY_MAC_AT = 1;
constexpr int REPLY_MASK_AT = 7;
constexpr int REPLY_GATEWAY_AT = 11;
constexpr int REPLY_CAN_AT = 15;
constexpr int REPLY_MODE_AT = 16;
constexpr int REPLY_IP_AT = 20;
constexpr std::uint8_t MODE_FLAG_SETTINGS = 1;

}  // namespace

ConfigPacket MakeConfigReply(const MacBytes& mac, const Octets& ip, const Octets& mask, const Octets& gateway,
                             std::uint8_t canSpeedCode)
{
    ConfigPacket reply = MakeConfigRequest(OP_GET_CONFIG);
    for (std::size_t i = 0; i < mac.size(); ++i)
        reply[REPLY_MAC_AT + i] = mac[i];
    WriteWireAddress(&reply[REPLY_MASK_AT], mask);
    WriteWireAddress(&reply[REPLY_GATEWAY_AT], gateway);
    reply[REPLY_CAN_AT] = canSpeedCode;
    reply[REPLY_MODE_AT] = MODE_FLAG_SETTINGS;
    WriteWireAddress(&reply[REPLY_IP_AT], ip);
    return reply;
}

ConfigPacket MakeConfigReply(const SimDevice& device)
{
    return MakeConfigReply(device.mac, device.net.ip, device.net.mask, device.net.gateway, device.canSpeedCode);
}

ConfigPacket MakePresenceReply(const Octets& ip)
{
    ConfigPacket reply = MakeConfigRequest(OP_PRESENCE);
    WriteWireAddress(&reply[REPLY_IP_AT], ip);
    return reply;
}

std::vector<std::uint8_t> MakeAnnounceFrame(const Octets& ip)
{
    std::uint8_t message[APP_ANNOUNCE_MIN_SIZE] = {MSG_APP_ANNOUNCE, 0};
    WriteWireAddress(&message[2], ip);
    FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(message, APP_ANNOUNCE_MIN_SIZE, &length);
    return std::vector<std::uint8_t>(frame, frame + length);
}

}  // namespace orvel::devsim
