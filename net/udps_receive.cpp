// SPDX-License-Identifier: MIT
// The two receive threads: each takes its datagrams in batches and hands
// them one by one to its step, until the socket is shut or a receive fails.
#include "net/udps_receive.h"

#include <chrono>
#include <thread>

#include "net/reply_sink.h"
#include "protocol/app_messages.h"
#include "udps.h"

namespace orvel {
namespace {

// 64 datagrams a wake drain a burst with few system calls; the 16 KiB of
// buffers live on the thread's own stack, so nothing is allocated per datagram.
constexpr int kReceiveSlots = 64;
// A batch that emptied the socket's queue means answers trickle in one by
// one, each costing a wake-up: in a burst at line rate that cost, not the
// work, would overflow a stock receive buffer (about 500 datagrams). A
// short pause lets the next batch gather; at 800,000 datagrams a second it
// fills a quarter of that buffer.
constexpr auto kGatherPause = std::chrono::microseconds(100);

template <typename Step>
void ReceiveUntilStopped(const sys::UdpSocket& socket, Step step)
{
    std::uint8_t buffers[kReceiveSlots][UDPS_RECEIVE_BUFFER_SIZE];
    sys::Datagram slots[kReceiveSlots];
    for (int i = 0; i < kReceiveSlots; ++i) {
        slots[i].data = buffers[i];
        slots[i].capacity = sizeof buffers[i];
    }
    for (;;) {
        const int n = socket.ReceiveBatch(slots, kReceiveSlots);
        if (n <= 0)
            return;
        for (int i = 0; i < n; ++i)
            step(slots[i]);
        if (n < kReceiveSlots)
            std::this_thread::sleep_for(kGatherPause);
    }
}

}  // namespace

void HandleBootDatagram(const std::uint8_t* buffer, std::size_t received, ReplySink* sink)
{
    // A shorter datagram lacks fields that the reply's reader takes; a
    // longer one is no reply of ours. Both are dropped.
    if (received < static_cast<std::size_t>(CONFIG_REPLY_MIN_SIZE) || received > UDPS_RECEIVE_BUFFER_SIZE ||
        buffer[0] != OP_GET_CONFIG)
        return;
    if (sink != nullptr)
        sink->OnConfigReply(buffer, static_cast<int>(received));
}

void HandleAppDatagram(FrameCodec& codec, const std::uint8_t* buffer, std::size_t received, ReplySink* sink)
{
    // An oversized datagram never reaches the decoder: only its first 256
    // bytes are here, and a frame cut off there is no frame.
    if (received > UDPS_RECEIVE_BUFFER_SIZE || !StartsAnnounceFrame(buffer, static_cast<int>(received)) ||
        sink == nullptr)
        return;
    // One datagram carries one frame: whatever an earlier datagram left open
    // is forgotten, so a truncated or hostile datagram loses only itself.
    codec.Reset();
    std::int32_t position = 0;
    std::int32_t messageLength = 0;
    const std::uint8_t* message = codec.Decode(buffer, &position, static_cast<std::int32_t>(received), &messageLength);
    // A message too short to hold the device's address names no device.
    if (message != nullptr && messageLength >= APP_ANNOUNCE_MIN_SIZE)
        sink->OnAppAnnounce(message, messageLength);
}

void UDPs::BootReceiveThread(void* self)
{
    auto* udps = static_cast<UDPs*>(self);
    ReceiveUntilStopped(udps->m_sockBoot,
                        [udps](const sys::Datagram& d) { HandleBootDatagram(d.data, d.length, udps->m_sink); });
}

void UDPs::AppReceiveThread(void* self)
{
    auto* udps = static_cast<UDPs*>(self);
    ReceiveUntilStopped(udps->m_sockApp, [udps](const sys::Datagram& d) {
        HandleAppDatagram(udps->m_codec, d.data, d.length, udps->m_sink);
    });
}

}  // namespace orvel
