// SPDX-License-Identifier: MIT
#include "udp_endpoint.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include "netns_lab.h"
#include "platform/sys/posix/udp_socket_posix.h"

namespace orvel::test {
namespace {

// Larger than any UDP payload, so a test sees every datagram whole.
constexpr std::size_t kMaxDatagram = 65536;

std::string AddressText(std::uint32_t dottedQuad)
{
    in_addr address{};
    address.s_addr = dottedQuad;  // the value's bytes are in network order
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool ParseAddress(const std::string& text, std::uint32_t* dottedQuad)
{
    in_addr address{};
    // inet_pton returns 1 only for a well-formed dotted address. Host names are not resolved, and
    // the output is left untouched on failure.
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    *dottedQuad = address.s_addr;
    return true;
}

}  // namespace

UdpEndpoint::UdpEndpoint(NetnsLab& lab, int ns, std::uint16_t port, const std::string& address)
{
    const int fd = lab.SocketIn(ns, AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        m_error = lab.Error();
        return;
    }
    // A socket keeps the namespace it was created in, so it can be used from the test's own thread
    // from here on.
    sys::UdpSocket socket(m_os, fd);
    std::uint32_t local = 0;
    if (!ParseAddress(address, &local)) {
        m_error = "not an IPv4 address: " + address;
        return;
    }
    // Packet info is switched on before the bind, so no datagram can arrive on the port while it
    // is still off.
    if (sys::posix::EnablePacketInfo(socket) != 0 || socket.Bind(sys::Ipv4Endpoint{local, port}) != 0) {
        m_error = std::string("bind ") + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return;
    }
    // Reached only when all steps succeeded; the early returns leave m_socket as
    // default-constructed and the reason in m_error.
    m_socket = std::move(socket);
}

std::optional<ReceivedDatagram> UdpEndpoint::Receive(int timeoutMs)
{
    if (!sys::posix::WaitReadable(m_socket, timeoutMs))
        return std::nullopt;
    ReceivedDatagram datagram;
    datagram.bytes.resize(kMaxDatagram);
    sys::posix::ReceivedFrom received;
    // A failed receive looks the same to the caller as a timeout.
    if (!sys::posix::ReceiveWithDestination(m_socket, datagram.bytes.data(), datagram.bytes.size(), &received))
        return std::nullopt;
    // The buffer is cut from its full size to what arrived. An empty datagram gives empty bytes in
    // a result that still holds a value.
    datagram.bytes.resize(received.length);
    datagram.from = AddressText(received.from.address);
    datagram.fromPort = received.from.port;
    datagram.to = AddressText(received.to);
    return datagram;
}

std::vector<ReceivedDatagram> UdpEndpoint::ReceiveAll(int quietMs)
{
    std::vector<ReceivedDatagram> all;
    // The quiet time starts again with each datagram. With quietMs 200 and arrivals at 0, 50 and
    // 100 ms, the call returns at about 300 ms; traffic with shorter gaps than quietMs keeps it
    // going.
    while (std::optional<ReceivedDatagram> datagram = Receive(quietMs))
        all.push_back(std::move(*datagram));
    return all;
}

bool UdpEndpoint::SendTo(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t to = 0;
    if (!ParseAddress(address, &to))
        return false;
    return m_socket.SendTo(bytes.data(), bytes.size(), sys::Ipv4Endpoint{to, port}) == static_cast<int>(bytes.size());
}

bool UdpEndpoint::EnableBroadcast()
{
    // Linux refuses a send to a broadcast address until this option is set.
    return m_socket.SetOption(sys::SocketOption::Broadcast, 1) == 0;
}

}  // namespace orvel::test
