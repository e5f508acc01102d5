// SPDX-License-Identifier: MIT
#include "device_port.h"

#include <cerrno>
#include <utility>

#include "net/dotted_quad.h"
#include "platform/sys/posix/udp_socket_posix.h"

namespace orvel::devsim {
namespace {

constexpr int SEND_BUFFER_BYTES = 4 << 20;
// A sweep behind a router brings a query every 50 us at the lab's rates; a
// simulator that loses the processor on a busy machine would otherwise drop
// them from a stock buffer of a few hundred datagrams.
constexpr int RECEIVE_BUFFER_BYTES = 32 << 20;

}  // namespace

std::optional<DevicePort> DevicePort::Bind(std::uint16_t port, int* error)
{
    sys::Sys& os = sys::Current();
    sys::UdpSocket socket = sys::UdpSocket::Open(os);
    if (!socket.valid()) {
        *error = os.LastError();
        return std::nullopt;
    }
    if (sys::posix::EnablePacketInfo(socket) != 0 || socket.SetOption(sys::SocketOption::Broadcast, 1) != 0 ||
        socket.Bind(sys::Ipv4Endpoint{0, port}) != 0) {
        *error = errno;
        return std::nullopt;
    }
    // Only the scale mode needs them; smaller buffers merely slow it down or,
    // under load, lose a sweep's queries.
    (void)sys::posix::SetSendBuffer(socket, SEND_BUFFER_BYTES);
    (void)sys::posix::SetReceiveBufferForced(socket, RECEIVE_BUFFER_BYTES);
    return DevicePort(std::move(socket), port);
}

bool DevicePort::Receive(std::uint8_t* buffer, int size, ReceivedDatagram* out) const
{
    sys::posix::ReceivedFrom received;
    if (!sys::posix::ReceiveWithDestination(m_socket, buffer, static_cast<std::size_t>(size), &received))
        return false;
    *out = ReceivedDatagram{};
    // The reported length can exceed the buffer: 100 bytes arriving in a 64-byte buffer give
    // truncated and a length of 64, so callers never read past the end.
    out->truncated = received.length > static_cast<std::size_t>(size);
    out->length = out->truncated ? size : static_cast<int>(received.length);
    out->source = OctetsOf(received.from.address);
    out->sourcePort = received.from.port;
    out->destination = OctetsOf(received.to);
    return true;
}

int DevicePort::Send(const Octets& from, const Octets& to, std::uint16_t port, const std::uint8_t* data,
                     int length) const
{
    return sys::posix::SendFrom(m_socket, DottedQuadOf(from), sys::Ipv4Endpoint{DottedQuadOf(to), port}, data,
                                static_cast<std::size_t>(length));
}

int DevicePort::SendBatch(const std::vector<BatchItem>& items) const
{
    std::vector<sys::posix::Outgoing> datagrams;
    datagrams.reserve(items.size());
    // Entries carry a destination but no source address, unlike Send. The bytes behind each item
    // must stay valid until the call returns.
    for (const BatchItem& item : items)
        datagrams.push_back(sys::posix::Outgoing{sys::Ipv4Endpoint{DottedQuadOf(item.to), item.port}, item.data,
                                                 static_cast<std::size_t>(item.length)});
    return sys::posix::SendBatch(m_socket, datagrams);
}

}  // namespace orvel::devsim
