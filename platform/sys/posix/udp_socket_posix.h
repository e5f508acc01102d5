// SPDX-License-Identifier: MIT
// What the Linux-only simulator and the lab tests do with a UdpSocket beyond
// the seam: learn each datagram's destination address (IP_PKTINFO), send
// from a chosen local address, send many datagrams in one call and wait with
// a time limit. The socket stays owned by its UdpSocket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sys/udp_socket.h"

namespace orvel::sys::posix {

/// A received datagram: its real length (more than the buffer when cut
/// off), its sender and the destination address of its IP header.
struct ReceivedFrom {
    std::size_t length = 0;
    Ipv4Endpoint from;
    std::uint32_t to = 0;  // dotted-quad value
};

/// One datagram of SendBatch.
struct Outgoing {
    Ipv4Endpoint to;
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};

/// Turns on IP_PKTINFO, so that ReceiveWithDestination can tell `to`; 0 or -1 (errno).
int EnablePacketInfo(const UdpSocket& socket);
/// Sets SO_SNDBUF; 0 or -1 (errno).
int SetSendBuffer(const UdpSocket& socket, int bytes);
/// Sets the receive buffer past the system's limit where allowed
/// (SO_RCVBUFFORCE, CAP_NET_ADMIN), else as far as the limit (SO_RCVBUF); 0 or -1 (errno).
int SetReceiveBufferForced(const UdpSocket& socket, int bytes);
/// Waits up to timeoutMs (-1: without end) for a datagram; false on timeout or error.
bool WaitReadable(const UdpSocket& socket, int timeoutMs);
/// One waiting datagram without blocking; false when none is there.
bool ReceiveWithDestination(const UdpSocket& socket, std::uint8_t* buffer, std::size_t capacity, ReceivedFrom* out);
/// Sends from the local address `from` (IP_PKTINFO), or from whatever the
/// kernel picks when it holds no such address; 0 or the errno.
int SendFrom(const UdpSocket& socket, std::uint32_t from, const Ipv4Endpoint& to, const std::uint8_t* data,
             std::size_t length);
/// Sends every datagram, waiting while the socket buffer is full (up to a
/// second of stalls); the number sent.
int SendBatch(const UdpSocket& socket, const std::vector<Outgoing>& datagrams);

}  // namespace orvel::sys::posix
