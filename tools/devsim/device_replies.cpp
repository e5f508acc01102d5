// SPDX-License-Identifier: MIT
#include "device_replies.h"

#include "protocol/app_messages.h"
#include "protocol/frame_codec.h"
#include "sim_device.h"

namespace orvel::devsim {

// Translates a simulated device's current state into the bytes it answers with: a configuration
// packet, or an announcement wrapped in a frame. Staged values are not used, so replies show only
// committed settings.
DeviceConfig ConfigOf(const SimDevice& device)
{
    DeviceConfig config;
    config.mac = device.mac;
    config.mask = device.net.mask;
    config.gateway = device.net.gateway;
    config.canSpeedCode = device.canSpeedCode;
    config.modeFlag = MODE_FLAG_SETTINGS;
    config.ip = device.net.ip;
    return config;
}

ConfigPacket MakeConfigReply(const SimDevice& device)
{
    return EncodeConfigReply(ConfigOf(device));
}

std::vector<std::uint8_t> MakeAnnounceFrame(const Octets& ip)
{
    const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{ip});
    FrameCodec codec;
    codec.Init();
    std::int32_t length = 0;
    const std::uint8_t* frame = codec.Encode(message.data(), static_cast<std::int32_t>(message.size()), &length);
    // Copies the frame while the local codec still exists, so the result does not depend on the
    // codec's lifetime.
    return std::vector<std::uint8_t>(frame, frame + length);
}

}  // namespace orvel::devsim
