// SPDX-License-Identifier: MIT
#include "udp_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "netns_lab.h"

namespace orvel::test {
namespace {

// Larger than any UDP payload, so a test sees every datagram whole.
constexpr std::size_t kMaxDatagram = 65536;

std::string AddressText(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

UdpEndpoint::UdpEndpoint(NetnsLab& lab, int ns, std::uint16_t port, const std::string& address)
{
    const int fd = lab.SocketIn(ns, AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        m_error = lab.Error();
        return;
    }
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        m_error = "not an IPv4 address: " + address;
        ::close(fd);
        return;
    }
    if (::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        m_error = std::string("bind ") + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

UdpEndpoint::~UdpEndpoint()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<ReceivedDatagram> UdpEndpoint::Receive(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return std::nullopt;

    ReceivedDatagram datagram;
    datagram.bytes.resize(kMaxDatagram);
    sockaddr_in from{};
    iovec io{datagram.bytes.data(), datagram.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(m_fd, &message, 0);
    if (n < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(n));
    datagram.from = AddressText(from.sin_addr);
    datagram.fromPort = ntohs(from.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            datagram.to = AddressText(info.ipi_addr);
        }
    }
    return datagram;
}

std::vector<ReceivedDatagram> UdpEndpoint::ReceiveAll(int quietMs)
{
    std::vector<ReceivedDatagram> all;
    while (std::optional<ReceivedDatagram> datagram = Receive(quietMs))
        all.push_back(std::move(*datagram));
    return all;
}

bool UdpEndpoint::SendTo(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return false;
    const ssize_t n =
        ::sendto(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(bytes.size());
}

bool UdpEndpoint::EnableBroadcast()
{
    const int on = 1;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

}  // namespace orvel::test
