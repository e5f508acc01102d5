// SPDX-License-Identifier: MIT
// The one UDP socket type of the program, its tools and its tests: it owns
// one socket of a Sys, closes it exactly once and can only be moved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/sys.h"

namespace orvel::sys {

class UdpSocket {
public:
    UdpSocket() = default;
    /// Takes over a socket that os opened (or that a test made elsewhere).
    UdpSocket(Sys& os, SocketHandle handle) : m_os(&os), m_handle(handle) {}
    /// A new IPv4 datagram socket; check valid(), the cause is os.LastError().
    static UdpSocket Open(Sys& os);

    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool valid() const
    {
        return m_handle != kInvalidSocket;
    }
    SocketHandle handle() const
    {
        return m_handle;
    }
    /// Gives the socket up without closing it.
    SocketHandle release();

    // As the Sys calls of the same names; -1 on a socket that isn't valid.
    int Bind(const Ipv4Endpoint& local) const;
    int SetOption(SocketOption option, int value) const;
    int SendTo(const std::uint8_t* data, std::size_t length, const Ipv4Endpoint& to) const;
    int ReceiveBatch(Datagram* slots, int count) const;
    int TryReceiveBatch(Datagram* slots, int count) const;
    int ReceiveDrops(std::uint64_t* count) const;
    int ReceiveBufferSize(int* bytes) const;
    /// Safe from another thread while one receives: wakes it for good.
    int ShutdownReceive() const;
    /// Closes now (0, or -1 as Sys::Close); later calls and the destructor do nothing.
    int Close();

private:
    Sys* m_os = nullptr;
    SocketHandle m_handle = kInvalidSocket;
};

}  // namespace orvel::sys
