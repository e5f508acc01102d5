// SPDX-License-Identifier: MIT
#include "udp_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/address_text.h"
#include "net/subnet.h"

namespace orvel::devsim {
namespace {

// Wraps one IPv4 UDP socket so that a process answering for several addresses can see which of
// them a datagram was sent to and reply from that same one. Bind switches on the packet-info
// option that Receive depends on; Send names its source address to the kernel through the same
// kind of control message, while SendBatch leaves the source to the kernel and passes many
// datagrams per system call. The object owns its descriptor: a move leaves -1 behind, and the
// destructor closes what is still held.
constexpr int BATCH = 256;
constexpr int SEND_BUFFER_BYTES = 4 << 20;
// Counts failed tries in a row, not over the whole burst. With a wait of about 1 ms each, a queue
// that never clears ends the burst after roughly a second.
constexpr int MAX_STALLS = 1000;

sockaddr_in ToSockaddr(const Octets& address, std::uint16_t port)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    out.sin_addr.s_addr = htonl(AddressValue(address));
    return out;
}

Octets FromInAddr(in_addr address)
{
    return AddressFromValue(ntohl(address.s_addr));
}

}  // namespace

std::optional<UdpEndpoint> UdpEndpoint::Bind(std::uint16_t port, int* error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    // From here on the object owns fd, so the error return below closes it through the destructor.
    // errno is saved before that close can change it.
    UdpEndpoint endpoint(fd, port);
    const int on = 1;
    const int sendBuffer = SEND_BUFFER_BYTES;
    const sockaddr_in any = ToSockaddr(Octets{}, port);
    if (::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        *error = errno;
        return std::nullopt;
    }
    // Only the scale mode needs it; a smaller buffer merely slows it down.
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    return endpoint;
}

UdpEndpoint::UdpEndpoint(UdpEndpoint&& other) noexcept : m_fd(other.m_fd), m_port(other.m_port)
{
    // Without this both objects would close the same descriptor, which by then might belong to
    // another file.
    other.m_fd = -1;
}

UdpEndpoint& UdpEndpoint::operator=(UdpEndpoint&& other) noexcept
{
    // A self-move would otherwise close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_port = other.m_port;
        other.m_fd = -1;
    }
    return *this;
}

UdpEndpoint::~UdpEndpoint()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UdpEndpoint::Receive(std::uint8_t* buffer, int size, ReceivedDatagram* out) const
{
    sockaddr_in source{};
    iovec iov{buffer, static_cast<std::size_t>(size)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof source;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_TRUNC makes the call return the datagram's real length: 100 bytes into a 64-byte buffer
    // give n = 100, so truncated is set and length becomes 64. A negative n covers real errors as
    // well as an empty queue.
    const ssize_t n = ::recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0)
        return false;
    *out = ReceivedDatagram{};
    out->truncated = (message.msg_flags & MSG_TRUNC) != 0 || n > size;
    out->length = out->truncated ? size : static_cast<int>(n);
    out->source = FromInAddr(source.sin_addr);
    out->sourcePort = ntohs(source.sin_port);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            // Copied out because the control data isn't promised to be aligned for in_pktinfo.
            // ipi_addr is the destination in the IP header, so a broadcast shows up as the
            // broadcast address; without this message, destination stays 0.0.0.0.
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            out->destination = FromInAddr(info.ipi_addr);
        }
    }
    return true;
}

int UdpEndpoint::Send(const Octets& from, const Octets& to, std::uint16_t port, const std::uint8_t* data,
                      int length) const
{
    sockaddr_in destination = ToSockaddr(to, port);
    iovec iov{const_cast<std::uint8_t*>(data), static_cast<std::size_t>(length)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // CMSG_FIRSTHDR reads msg_control and msg_controllen, so both must be set before it.
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst asks for the source address; the interface index stays 0, which leaves the
    // interface to routing.
    info.ipi_spec_dst.s_addr = htonl(AddressValue(from));
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (::sendmsg(m_fd, &message, 0) == length)
        return 0;
    // A device whose address the kernel doesn't hold (no --iface) still answers,
    // from whatever source the kernel picks.
    if (::sendto(m_fd, data, static_cast<std::size_t>(length), 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) == length)
        return 0;
    return errno;
}

int UdpEndpoint::SendBatch(const std::vector<BatchItem>& items) const
{
    int sent = 0;
    // Sized once and never grown, since the message headers hold pointers into the other two
    // arrays. 600 items go out as 256, 256 and 88.
    std::vector<sockaddr_in> destinations(BATCH);
    std::vector<iovec> iovs(BATCH);
    std::vector<mmsghdr> messages(BATCH);
    for (std::size_t start = 0; start < items.size(); start += BATCH) {
        const std::size_t n = std::min<std::size_t>(BATCH, items.size() - start);
        for (std::size_t i = 0; i < n; ++i) {
            const BatchItem& item = items[start + i];
            destinations[i] = ToSockaddr(item.to, item.port);
            iovs[i] = iovec{const_cast<std::uint8_t*>(item.data), static_cast<std::size_t>(item.length)};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &destinations[i];
            messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            messages[i].msg_hdr.msg_iov = &iovs[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        std::size_t done = 0;
        int stalls = 0;
        while (done < n) {
            // The kernel may take only part of the batch and return that count; the next turn
            // resumes at messages[done]. A negative result means that not even the first remaining
            // message went out.
            const int rc = ::sendmmsg(m_fd, &messages[done], static_cast<unsigned>(n - done), 0);
            if (rc < 0) {
                // A full device queue clears within milliseconds; a lasting one ends the burst.
                if ((errno == EINTR || errno == ENOBUFS) && ++stalls < MAX_STALLS) {
                    pollfd wait{m_fd, POLLOUT, 0};
                    (void)::poll(&wait, 1, 1);
                    continue;
                }
                return sent;
            }
            stalls = 0;
            done += static_cast<std::size_t>(rc);
            sent += rc;
        }
    }
    return sent;
}

}  // namespace orvel::devsim
