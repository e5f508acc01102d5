// SPDX-License-Identifier: MIT
// What a blocked receive on Windows waits for: the socket's own readiness
// event and a stop event that ShutdownReceive sets from any thread. Windows
// has no shutdown that wakes a thread blocked in recvfrom on a UDP socket,
// so the receive waits on both events instead of blocking in the call.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/sys/win32/unique_handle.h"

namespace orvel::sys::win32 {

struct ReceiveWait {
    WsaEvent readable;  // set by the socket layer when a datagram is there
    KernelHandle stop;  // manual reset: once set, set for good
    std::atomic<bool> stopped{false};
    bool selected = false;  // the socket reports to readable (WSAEventSelect)
};

/// The waits of the sockets that were received on or shut, by socket.
class ReceiveWaits {
public:
    /// Changes whenever a wait is forgotten, so that a wait a thread keeps
    /// for its socket is known stale once that socket may be gone.
    std::uint64_t Generation() const
    {
        return m_generation.load(std::memory_order_acquire);
    }
    /// The socket's wait, made on first use; with selectReadable the socket
    /// is tied to its readable event (which makes it non-blocking). Null,
    /// with the error code in *error, when the events cannot be made.
    std::shared_ptr<ReceiveWait> Get(SOCKET socket, bool selectReadable, int* error);
    /// Drops the socket's wait before the socket is closed, once no receive
    /// on it runs (a receive thread keeps a plain pointer to its wait).
    void Forget(SOCKET socket);

private:
    std::mutex m_mutex;
    std::map<SOCKET, std::shared_ptr<ReceiveWait>> m_waits;
    std::atomic<std::uint64_t> m_generation{0};
};

}  // namespace orvel::sys::win32
