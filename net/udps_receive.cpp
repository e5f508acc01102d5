// SPDX-License-Identifier: MIT
// The two receive threads: each takes its datagrams in batches and hands
// them one by one to its step, until the socket is shut or a receive fails.
#include "net/udps_receive.h"

#include <chrono>

#include "net/reply_sink.h"
#include "protocol/app_messages.h"
#include "udps.h"

namespace orvel {
namespace {

// 64 datagrams a call drain a burst with few system calls; the 16 KiB of
// buffers live on the thread's own stack, so nothing is allocated per datagram.
constexpr int kReceiveSlots = 64;
// After traffic the thread keeps looking without waiting until the queue has
// stayed empty this long. At line rate the next datagram is microseconds
// away, while a wake-up from a blocking wait, on a loaded machine, can take
// longer than a stock receive buffer (about 500 datagrams, under a
// millisecond at 800,000 a second) lasts. The look only follows traffic, so
// an idle socket costs nothing, and it ends soon after the last datagram.
constexpr auto kQuietSpin = std::chrono::milliseconds(1);

template <typename Step>
void ReceiveUntilStopped(const sys::UdpSocket& socket, ReplySink* sink, ReplySink::Channel channel, Step step)
{
    using Clock = std::chrono::steady_clock;
    // Zeroed so that their pages are the thread's before any traffic: a page
    // first touched in a burst can wait on the process's memory map, which
    // another thread may hold, and the waiter is then woken onto that
    // thread's processor and shares it for the rest of the burst.
    std::uint8_t buffers[kReceiveSlots][UDPS_RECEIVE_BUFFER_SIZE]{};
    sys::Datagram slots[kReceiveSlots];
    for (int i = 0; i < kReceiveSlots; ++i) {
        slots[i].data = buffers[i];
        slots[i].capacity = sizeof buffers[i];
    }
    for (;;) {
        int n = socket.ReceiveBatch(slots, kReceiveSlots);
        if (n <= 0)
            return;
        // A stop during the look reads as an empty queue; the blocking
        // receive after it returns 0 at once.
        Clock::time_point quietEnds;
        do {
            if (n > 0) {
                for (int i = 0; i < n; ++i)
                    step(slots[i]);
                if (sink != nullptr)
                    sink->OnBatchEnd(channel);
                quietEnds = Clock::now() + kQuietSpin;
            }
            n = socket.TryReceiveBatch(slots, kReceiveSlots);
        } while (n > 0 || (n == 0 && Clock::now() < quietEnds));
        if (sink != nullptr)
            sink->OnQuiet(channel);
        if (n < 0)
            return;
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
        sink->OnConfigDatagram(buffer, static_cast<int>(received));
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
    ReceiveUntilStopped(udps->m_sockBoot, udps->m_sink, ReplySink::Channel::Boot,
                        [udps](const sys::Datagram& d) { HandleBootDatagram(d.data, d.length, udps->m_sink); });
}

void UDPs::AppReceiveThread(void* self)
{
    auto* udps = static_cast<UDPs*>(self);
    ReceiveUntilStopped(udps->m_sockApp, udps->m_sink, ReplySink::Channel::App, [udps](const sys::Datagram& d) {
        HandleAppDatagram(udps->m_codec, d.data, d.length, udps->m_sink);
    });
}

}  // namespace orvel
