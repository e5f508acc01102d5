// SPDX-License-Identifier: MIT
#include "bare_receiver.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>

namespace orvel::bench {
namespace {

constexpr int kSlots = 64;
// A longer datagram is cut to this size but still counts as one. Each thread's 64 slots take 16
// KiB.
constexpr int kSlotBytes = 256;

int Bound(std::uint16_t port, int bufferBytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool BareReceiver::Start(std::uint16_t replyPort, std::uint16_t announcePort, int bufferBytes)
{
    const int fds[2] = {Bound(replyPort, bufferBytes), Bound(announcePort, bufferBytes)};
    if (fds[0] < 0 || fds[1] < 0)
        return false;
    // Threads start only once both ports are bound. They are detached and hold this, so the object
    // must outlive them.
    for (const int fd : fds)
        std::thread([this, fd] { Loop(fd); }).detach();
    return true;
}

void BareReceiver::Loop(int fd)
{
    // One set per thread; shared buffers would have both loops writing to the same memory.
    static thread_local std::array<std::array<std::uint8_t, kSlotBytes>, kSlots> buffers;
    std::array<iovec, kSlots> iov{};
    std::array<mmsghdr, kSlots> messages{};
    // The headers are filled once and reused by every call, as no sender address or control data
    // is asked for.
    for (int i = 0; i < kSlots; ++i) {
        iov[i] = {buffers[i].data(), kSlotBytes};
        messages[i].msg_hdr.msg_iov = &iov[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        // Blocks for the first datagram, then takes whatever else is queued, up to 64, without
        // waiting for a full batch.
        const int n = ::recvmmsg(fd, messages.data(), kSlots, MSG_WAITFORONE, nullptr);
        if (n <= 0)
            return;
        // Relaxed is enough: both threads only add to a count that guards no other data.
        m_received.fetch_add(n, std::memory_order_relaxed);
    }
}

}  // namespace orvel::bench
