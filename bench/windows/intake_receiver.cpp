// SPDX-License-Identifier: MIT
// One side of the Windows intake benchmark, run under the system's sockets
// while the line-rate crowd sends: either the product's receive path (the
// transport's two receive threads on the workstation's ports, handing every
// datagram to a sink that counts it) or a bare loop (two threads, each a
// plain blocking recv on a port of its own, the same receive buffer asked
// for). Prints "ready" once bound, counts until a line comes on standard
// input (or 60 s pass), then prints received= and the receive buffer the
// system granted. With CAP (bytes, 0: none) both ask for at most that much,
// a stock workstation's limit, so that a burst overflows it and what is
// compared is how fast each side drains its socket.
//   intake_receiver.exe CAP transport
//   intake_receiver.exe CAP bare REPLY_PORT ANNOUNCE_PORT
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench/lab/stock_receive_buffer.h"
#include "net/reply_sink.h"
#include "net/udps.h"

namespace {

int g_bufferBytes = 8 << 20;  // what the transport asks for, or the cap
constexpr DWORD kLimitMs = 60000;

std::atomic<long> g_received{0};

class CountingSink final : public orvel::ReplySink {
public:
    void OnConfigDatagram(const std::uint8_t* /*reply*/, int /*length*/) override
    {
        g_received.fetch_add(1, std::memory_order_relaxed);
    }
    void OnAppAnnounce(const std::uint8_t* /*message*/, int /*length*/) override
    {
        g_received.fetch_add(1, std::memory_order_relaxed);
    }
};

SOCKET BareSocket(unsigned short port)
{
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return s;
    int size = g_bufferBytes;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = ::htons(port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

void BareLoop(SOCKET s)
{
    char buffer[2048];
    for (;;) {
        const int n = ::recv(s, buffer, sizeof buffer, 0);
        if (n == SOCKET_ERROR) {
            if (::WSAGetLastError() == WSAECONNRESET)
                continue;
            return;
        }
        g_received.fetch_add(1, std::memory_order_relaxed);
    }
}

int Granted(SOCKET s)
{
    int size = 0;
    int length = sizeof size;
    return ::getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) == 0 ? size : -1;
}

void WaitForStop()
{
    // A line on standard input, or the limit: read on a thread of its own.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([stop] {
        char line[16];
        std::fgets(line, sizeof line, stdin);
        SetEvent(stop);
    });
    reader.detach();
    WaitForSingleObject(stop, kLimitMs);
}

}  // namespace

int main(int argc, char** argv)
{
    WSADATA data{};
    if (argc < 3 || ::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 2;
    const int cap = std::atoi(argv[1]);
    if (cap > 0)
        g_bufferBytes = std::min(g_bufferBytes, cap);
    const char* receiver = argv[2];
    int granted = -1;
    if (std::strcmp(receiver, "transport") == 0) {
        static orvel::bench::StockReceiveBufferSys capped(g_bufferBytes);
        if (cap > 0)
            orvel::sys::SetCurrent(&capped);
        static CountingSink sink;
        // Left running at the end: the process ends with its threads.
        auto* transport = new orvel::UDPs(&sink);
        if (!transport->m_sockBoot.valid() || !transport->m_sockApp.valid())
            return 1;
        granted = Granted(static_cast<SOCKET>(transport->m_sockBoot.handle()));
    } else if (std::strcmp(receiver, "bare") == 0 && argc >= 5) {
        const SOCKET replies = BareSocket(static_cast<unsigned short>(std::atoi(argv[3])));
        const SOCKET announcements = BareSocket(static_cast<unsigned short>(std::atoi(argv[4])));
        if (replies == INVALID_SOCKET || announcements == INVALID_SOCKET)
            return 1;
        granted = Granted(replies);
        std::thread(BareLoop, replies).detach();
        std::thread(BareLoop, announcements).detach();
    } else {
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    WaitForStop();
    std::printf("received=%ld\nreceive_buffer_bytes=%d\n", g_received.load(), granted);
    std::fflush(stdout);
    ExitProcess(0);
}
