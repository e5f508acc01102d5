// SPDX-License-Identifier: MIT
// The limit of this machine: two sockets on ports of their own, each read by
// a thread with recvmmsg into one reused buffer and nothing else done, so
// what it cannot take is what no receiver here could.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvel::bench {

/// Its threads block in their receive until the process ends, as the
/// transport's do in the program: make it once and keep it.
class BareReceiver {
public:
    /// Binds replyPort and announcePort on any address with the receive
    /// buffer asked at bufferBytes (as the transport asks), starts both threads.
    bool Start(std::uint16_t replyPort, std::uint16_t announcePort, int bufferBytes);
    long Received() const
    {
        return m_received.load(std::memory_order_relaxed);
    }
    void Reset()
    {
        m_received.store(0, std::memory_order_relaxed);
    }

private:
    void Loop(int fd);

    std::atomic<long> m_received{0};
};

}  // namespace orvel::bench
