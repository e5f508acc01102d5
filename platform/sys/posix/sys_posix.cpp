// SPDX-License-Identifier: MIT
// The POSIX backend of the seam: sockets, threads and sleeping.
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/sys/sockaddr_endpoint.h"
#include "platform/sys/sys.h"

namespace orvel::sys {
namespace {

int Fd(SocketHandle socket)
{
    return static_cast<int>(socket);
}

// Slots taken per call; a caller's larger batch is filled over several calls.
constexpr int kMaxBatch = 64;

}  // namespace

SocketHandle Sys::OpenUdpSocket()
{
    // Close-on-exec, so that a spawned ARP command inherits none of them.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return fd < 0 ? kInvalidSocket : fd;
}

int Sys::Bind(SocketHandle socket, const Ipv4Endpoint& local)
{
    const sockaddr_in address = ToSockaddr(local);
    return ::bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int Sys::SetOption(SocketHandle socket, SocketOption option, int value)
{
    switch (option) {
    case SocketOption::Broadcast:
        return ::setsockopt(Fd(socket), SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
    case SocketOption::ReceiveBuffer:
        return ::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
    case SocketOption::ExclusiveAddressUse:
        return 0;
    }
    errno = EINVAL;
    return -1;
}

int Sys::SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t length, const Ipv4Endpoint& to)
{
    const sockaddr_in address = ToSockaddr(to);
    // No SIGPIPE: a failed send is an error code, never the end of the process.
    return static_cast<int>(
        ::sendto(Fd(socket), data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

namespace {

// waitMs -1 waits for a datagram or the stop; 0 only looks.
int ReceiveWithin(SocketHandle socket, Datagram* slots, int count, int waitMs)
{
    if (count <= 0) {
        errno = EINVAL;
        return -1;
    }
    if (count > kMaxBatch)
        count = kMaxBatch;
    mmsghdr messages[kMaxBatch];
    iovec parts[kMaxBatch];
    sockaddr_in from[kMaxBatch];
    for (;;) {
        // The wait is a poll, not a blocking receive: shutdown() marks an
        // unconnected UDP socket with POLLRDHUP for good, so a flood that
        // never leaves the queue empty cannot hide the stop.
        pollfd wait{Fd(socket), POLLIN | POLLRDHUP, 0};
        const int ready = ::poll(&wait, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (ready == 0 || (wait.revents & POLLRDHUP) != 0)
            return 0;
        if ((wait.revents & POLLNVAL) != 0) {
            errno = EBADF;
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            parts[i] = iovec{slots[i].data, slots[i].capacity};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        // MSG_TRUNC: msg_len is the datagram's real length, so an oversized
        // one is recognised instead of read as a full buffer.
        const int n = ::recvmmsg(Fd(socket), messages, static_cast<unsigned>(count), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (n < 0) {
            // Readable but nothing there: a datagram with a bad checksum was dropped.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                if (waitMs == 0)
                    return 0;
                continue;
            }
            return -1;
        }
        for (int i = 0; i < n; ++i) {
            slots[i].length = messages[i].msg_len;
            slots[i].from = FromSockaddr(from[i]);
        }
        return n;
    }
}

}  // namespace

int Sys::ReceiveBatch(SocketHandle socket, Datagram* slots, int count)
{
    return ReceiveWithin(socket, slots, count, -1);
}

int Sys::TryReceiveBatch(SocketHandle socket, Datagram* slots, int count)
{
    return ReceiveWithin(socket, slots, count, 0);
}

int Sys::ShutdownReceive(SocketHandle socket)
{
    // On an unconnected UDP socket Linux answers ENOTCONN but still marks the
    // socket shut for reading and wakes every waiter.
    if (::shutdown(Fd(socket), SHUT_RD) == 0 || errno == ENOTCONN)
        return 0;
    return -1;
}

int Sys::Close(SocketHandle socket)
{
    return ::close(Fd(socket));
}

int Sys::ReceiveDrops(SocketHandle socket, std::uint64_t* count)
{
    // The socket's own drop count, the one SO_RXQ_OVFL attaches to each
    // datagram, read here at any moment: a count carried by datagrams would
    // miss the drops at the end of a burst, after which nothing arrives.
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (::getsockopt(Fd(socket), SOL_SOCKET, SO_MEMINFO, memory, &length) != 0)
        return -1;
    if (length <= SK_MEMINFO_DROPS * sizeof memory[0]) {
        errno = ENOPROTOOPT;
        return -1;
    }
    *count = memory[SK_MEMINFO_DROPS];
    return 0;
}

int Sys::ReceiveBufferSize(SocketHandle socket, int* bytes)
{
    socklen_t length = sizeof *bytes;
    return ::getsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, bytes, &length);
}

int Sys::LastError()
{
    return errno;
}

bool Sys::SocketStartup()
{
    return true;
}

bool Sys::StartThread(ThreadRoutine routine, void* arg, ThreadHandle* handle, std::uint32_t* threadId)
{
    static std::atomic<std::uint32_t> nextId{1};
    std::thread* thread = nullptr;
    try {
        thread = new std::thread([routine, arg] {
            // A thread's first allocation ties it to an allocator arena of
            // its own, which maps memory and so takes the process's memory
            // map for writing. Done now, before any traffic, it stalls no
            // other receive thread in the middle of a burst.
            void* volatile first = std::malloc(1);  // volatile: not optimised away
            std::free(first);
            routine(arg);
        });
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return false;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    *handle = reinterpret_cast<ThreadHandle>(thread);
    *threadId = nextId++;
    return true;
}

void Sys::JoinThread(ThreadHandle handle)
{
    // The seam's handle is the address StartThread gave it.
    auto* thread = reinterpret_cast<std::thread*>(handle);  // NOLINT(performance-no-int-to-ptr)
    if (thread == nullptr)
        return;
    if (thread->joinable())
        thread->join();
    delete thread;
}

void Sys::Sleep(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ErrorText(int code)
{
    // strerror's text, the thread-safe way.
    return std::generic_category().message(code);
}

}  // namespace orvel::sys
