// SPDX-License-Identifier: MIT
// The two receive threads. MSG_TRUNC makes recv report a datagram's real
// length, so an oversized one is recognised instead of read as 256 bytes.
#include "net/udps_receive.h"

#include <sys/socket.h>

#include "net/reply_sink.h"
#include "platform/sys/sys.h"
#include "protocol/app_messages.h"
#include "udps.h"

namespace orvel {

void HandleBootDatagram(const std::uint8_t* buffer, ssize_t received, ReplySink* sink)
{
    // A shorter datagram lacks fields that the reply's reader takes; a
    // longer one is no reply of ours. Both are dropped.
    const auto length = static_cast<int>(received);
    if (length < CONFIG_REPLY_MIN_SIZE || length > UDPS_RECEIVE_BUFFER_SIZE || buffer[0] != OP_GET_CONFIG)
        return;
    if (sink != nullptr)
        sink->OnConfigReply(buffer, length);
}

void HandleAppDatagram(FrameCodec& codec, const std::uint8_t* buffer, ssize_t received, ReplySink* sink)
{
    // An oversized datagram never reaches the decoder: its cut-off tail
    // would leave a frame open and spoil the next announcement.
    const auto length = static_cast<std::int32_t>(received);
    if (length < 2 || length > UDPS_RECEIVE_BUFFER_SIZE || buffer[0] != FRAME_START || buffer[1] != MSG_APP_ANNOUNCE ||
        sink == nullptr)
        return;
    std::int32_t position = 0;
    std::int32_t messageLength = 0;
    const std::uint8_t* message = codec.Decode(buffer, &position, length, &messageLength);
    // A message too short to hold the device's address names no device.
    if (message != nullptr && messageLength >= APP_ANNOUNCE_MIN_SIZE)
        sink->OnAppAnnounce(message, messageLength);
}

void UDPs::BootReceiveThread(void* self)
{
    auto* udps = static_cast<UDPs*>(self);
    std::uint8_t buffer[UDPS_RECEIVE_BUFFER_SIZE];
    for (;;) {
        const ssize_t n = sys::Current().Recv(udps->m_sockBoot, buffer, sizeof buffer, MSG_TRUNC);
        if (n < 0)
            return;
        HandleBootDatagram(buffer, n, udps->m_sink);
    }
}

void UDPs::AppReceiveThread(void* self)
{
    auto* udps = static_cast<UDPs*>(self);
    std::uint8_t buffer[UDPS_RECEIVE_BUFFER_SIZE];
    for (;;) {
        const ssize_t n = sys::Current().Recv(udps->m_sockApp, buffer, sizeof buffer, MSG_TRUNC);
        if (n < 0)
            return;
        HandleAppDatagram(udps->m_codec, buffer, n, udps->m_sink);
    }
}

}  // namespace orvel
