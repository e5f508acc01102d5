// SPDX-License-Identifier: MIT
#include "platform/sys/posix/udp_socket_posix.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sys/sockaddr_endpoint.h"

namespace orvel::sys::posix {
namespace {

// Runs Linux socket calls on the descriptor a UdpSocket lends, without keeping or closing it.
// EnablePacketInfo has to precede the traffic, or ReceiveWithDestination finds no packet
// information and leaves the destination at 0. ReceiveWithDestination does not block, so
// WaitReadable supplies the waiting. SendFrom passes the same kind of control message the other
// way to choose the source address, while SendBatch leaves the source to the kernel and gains
// speed by handing over many datagrams per call.
constexpr int kBatch = 256;
// Failures in a row that end a burst: the 1000th gives up, after 999 waits of at most 1 ms each.
constexpr int kMaxStalls = 1000;

int Fd(const UdpSocket& socket)
{
    return static_cast<int>(socket.handle());
}

// One datagram's header with room for its packet information.
msghdr Message(sockaddr_in* address, iovec* part, char* control, std::size_t controlSize)
{
    // The header only borrows these pointers, so the caller's address, part and control buffer
    // must outlive the socket call.
    msghdr message{};
    message.msg_name = address;
    message.msg_namelen = sizeof *address;
    message.msg_iov = part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = controlSize;
    return message;
}

}  // namespace

int EnablePacketInfo(const UdpSocket& socket)
{
    const int on = 1;
    return ::setsockopt(Fd(socket), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

int SetSendBuffer(const UdpSocket& socket, int bytes)
{
    return ::setsockopt(Fd(socket), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

int SetReceiveBufferForced(const UdpSocket& socket, int bytes)
{
    if (::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0)
        return 0;
    return ::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool WaitReadable(const UdpSocket& socket, int timeoutMs)
{
    pollfd p{Fd(socket), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A poll that wakes for an error alone, without POLLIN, counts as not readable.
    return ready > 0 && (p.revents & POLLIN) != 0;
}

bool ReceiveWithDestination(const UdpSocket& socket, std::uint8_t* buffer, std::size_t capacity, ReceivedFrom* out)
{
    sockaddr_in source{};
    iovec part{buffer, capacity};
    // The CMSG macros read cmsghdr structures in place, which a plain char array would not be
    // aligned for.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message = Message(&source, &part, control, sizeof control);
    const ssize_t n = ::recvmsg(Fd(socket), &message, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0)
        return false;
    *out = ReceivedFrom{};
    // With MSG_TRUNC, a 1500-byte datagram read into 512 bytes gives length 1500 though only 512
    // were stored, so compare length with capacity before reading.
    out->length = static_cast<std::size_t>(n);
    out->from = Ipv4Endpoint{FromInAddr(source.sin_addr), ntohs(source.sin_port)};
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            out->to = FromInAddr(info.ipi_addr);
        }
    }
    return true;
}

int SendFrom(const UdpSocket& socket, std::uint32_t from, const Ipv4Endpoint& to, const std::uint8_t* data,
             std::size_t length)
{
    sockaddr_in destination = ToSockaddr(to);
    iovec part{const_cast<std::uint8_t*>(data), length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message = Message(&destination, &part, control, sizeof control);
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst names the source address; the interface index stays 0, which leaves the
    // interface to routing.
    info.ipi_spec_dst = ToInAddr(from);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (::sendmsg(Fd(socket), &message, MSG_NOSIGNAL) == static_cast<ssize_t>(length))
        return 0;
    // An address the kernel doesn't hold: sent from whatever source it picks.
    if (::sendto(Fd(socket), data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) == static_cast<ssize_t>(length))
        return 0;
    // This is the second attempt's error; the first one's is overwritten.
    return errno;
}

int SendBatch(const UdpSocket& socket, const std::vector<Outgoing>& datagrams)
{
    int sent = 0;
    // The headers point into these arrays, so they are sized once and reused: 600 datagrams go out
    // as 256, 256 and 88.
    std::vector<sockaddr_in> destinations(kBatch);
    std::vector<iovec> parts(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    for (std::size_t start = 0; start < datagrams.size(); start += kBatch) {
        const std::size_t n = std::min<std::size_t>(kBatch, datagrams.size() - start);
        for (std::size_t i = 0; i < n; ++i) {
            const Outgoing& d = datagrams[start + i];
            destinations[i] = ToSockaddr(d.to);
            parts[i] = iovec{const_cast<std::uint8_t*>(d.data), d.length};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &destinations[i];
            messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        std::size_t done = 0;
        int stalls = 0;
        while (done < n) {
            // The kernel may accept only part of the batch, so the next call resumes at the first
            // unsent message.
            const int rc = ::sendmmsg(Fd(socket), &messages[done], static_cast<unsigned>(n - done), MSG_NOSIGNAL);
            if (rc < 0) {
                // A full device queue clears within milliseconds; a lasting one ends the burst.
                if ((errno == EINTR || errno == ENOBUFS) && ++stalls < kMaxStalls) {
                    pollfd wait{Fd(socket), POLLOUT, 0};
                    (void)::poll(&wait, 1, 1);
                    continue;
                }
                // Datagrams go out in order, so the count is also the index of the first one not
                // sent.
                return sent;
            }
            stalls = 0;
            done += static_cast<std::size_t>(rc);
            sent += rc;
        }
    }
    return sent;
}

}  // namespace orvel::sys::posix
