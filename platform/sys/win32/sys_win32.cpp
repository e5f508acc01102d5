// SPDX-License-Identifier: MIT
// The Windows backend of the seam: Windows Sockets, threads and sleeping.
// Error codes are the system's own (WSAGetLastError, GetLastError).
#include <winsock2.h>
#include <windows.h>
#include <process.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/sys/sockaddr_endpoint.h"
#include "platform/sys/sys.h"
#include "platform/sys/win32/receive_waits.h"
#include "platform/sys/win32/unique_handle.h"
#include "platform/sys/win32/wide_text.h"

namespace orvel::sys {
namespace {

SOCKET Native(SocketHandle socket)
{
    return static_cast<SOCKET>(socket);
}

// Every receive thread is joined before its transport goes, so none is left
// to use this once statics are destroyed.
win32::ReceiveWaits& Waits()
{
    static win32::ReceiveWaits waits;
    return waits;
}

// A UDP datagram is at most this long; receiving into a buffer of this size
// gives its real length, which recvfrom does not tell for a cut-off one.
constexpr int kLargestDatagram = 65536;

std::uint8_t* ScratchBuffer()
{
    thread_local std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kLargestDatagram]);
    return buffer.get();
}

int Fail(int error)
{
    ::WSASetLastError(error);
    return -1;
}

struct ThreadStart {
    ThreadRoutine routine;
    void* arg;
};

unsigned __stdcall ThreadMain(void* start)
{
    const std::unique_ptr<ThreadStart> own(static_cast<ThreadStart*>(start));
    own->routine(own->arg);
    return 0;
}

}  // namespace

SocketHandle Sys::OpenUdpSocket()
{
    // Not inheritable, so that a started ARP command holds none of them.
    SOCKET socket = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET && ::WSAGetLastError() == WSAEINVAL) {
        // Systems before Windows 7 SP1 know no such flag.
        socket = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
        if (socket != INVALID_SOCKET)
            ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    }
    return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(socket);
}

int Sys::Bind(SocketHandle socket, const Ipv4Endpoint& local)
{
    const sockaddr_in address = ToSockaddr(local);
    return ::bind(Native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : -1;
}

int Sys::SetOption(SocketHandle socket, SocketOption option, int value)
{
    int name = 0;
    switch (option) {
    case SocketOption::Broadcast:
        name = SO_BROADCAST;
        break;
    case SocketOption::ReceiveBuffer:
        name = SO_RCVBUF;
        break;
    case SocketOption::ExclusiveAddressUse:
        name = SO_EXCLUSIVEADDRUSE;
        break;
    default:
        return Fail(WSAEINVAL);
    }
    const int result =
        ::setsockopt(Native(socket), SOL_SOCKET, name, reinterpret_cast<const char*>(&value), sizeof value);
    return result == 0 ? 0 : -1;
}

int Sys::SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t length, const Ipv4Endpoint& to)
{
    const sockaddr_in address = ToSockaddr(to);
    const int sent = ::sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
                              reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return sent == SOCKET_ERROR ? -1 : sent;
}

namespace {

// A receive thread receives on one socket: it keeps that socket's wait, and
// takes the lock that all the sockets' waits share only when it meets another
// socket or a socket was closed since (its value may name a new one). A plain
// pointer: a thread's own objects with destructors are unsafe with this
// runtime's threads, and the wait lives as long as its socket, which no
// receive outlives (Sys::Close).
win32::ReceiveWait* ThreadsWait(SOCKET socket, int* error)
{
    struct Kept {
        SOCKET socket;
        std::uint64_t generation;
        win32::ReceiveWait* wait;
    };
    thread_local Kept kept{INVALID_SOCKET, 0, nullptr};
    const std::uint64_t generation = Waits().Generation();
    if (kept.wait != nullptr && kept.socket == socket && kept.generation == generation)
        return kept.wait;
    kept.wait = Waits().Get(socket, true, error).get();
    kept.socket = socket;
    kept.generation = generation;
    return kept.wait;
}

// With wait false an empty queue returns 0 instead of waiting on the events.
int ReceiveQueued(SocketHandle socket, Datagram* slots, int count, bool wait)
{
    if (count <= 0)
        return Fail(WSAEINVAL);
    std::uint8_t* const scratch = ScratchBuffer();
    if (scratch == nullptr)
        return Fail(WSA_NOT_ENOUGH_MEMORY);
    int error = 0;
    win32::ReceiveWait* const waits = ThreadsWait(Native(socket), &error);
    if (waits == nullptr)
        return Fail(error);

    int filled = 0;
    for (;;) {
        // Looked at before every datagram, so a flood cannot hide the stop.
        if (waits->stopped.load())
            return 0;
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int n = ::recvfrom(Native(socket), reinterpret_cast<char*>(scratch), kLargestDatagram, 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n != SOCKET_ERROR) {
            Datagram& slot = slots[filled];
            const auto length = static_cast<std::size_t>(n);
            std::memcpy(slot.data, scratch, length < slot.capacity ? length : slot.capacity);
            slot.length = length;
            slot.from = FromSockaddr(from);
            if (++filled == count)
                return filled;
            continue;
        }
        error = ::WSAGetLastError();
        // An ICMP error for an earlier send from this socket surfaces here on
        // Windows; it says nothing about the datagrams waiting.
        if (error == WSAECONNRESET)
            continue;
        if (error != WSAEWOULDBLOCK)
            return filled > 0 ? filled : Fail(error);
        if (filled > 0 || !wait)
            return filled;
        // The stop event first: when both are set the stop wins.
        const WSAEVENT events[2] = {waits->stop.get(), waits->readable.get()};
        const DWORD woken = ::WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, FALSE);
        if (woken == WSA_WAIT_EVENT_0)
            return 0;
        if (woken != WSA_WAIT_EVENT_0 + 1)
            return Fail(::WSAGetLastError());
        // Reset before reading: a datagram that comes after the queue is read
        // empty sets the event again.
        ::WSAResetEvent(waits->readable.get());
    }
}

}  // namespace

int Sys::ReceiveBatch(SocketHandle socket, Datagram* slots, int count)
{
    return ReceiveQueued(socket, slots, count, true);
}

int Sys::TryReceiveBatch(SocketHandle socket, Datagram* slots, int count)
{
    return ReceiveQueued(socket, slots, count, false);
}

int Sys::ShutdownReceive(SocketHandle socket)
{
    int error = 0;
    const std::shared_ptr<win32::ReceiveWait> wait = Waits().Get(Native(socket), false, &error);
    if (!wait)
        return Fail(error);
    wait->stopped.store(true);
    ::SetEvent(wait->stop.get());
    return 0;
}

int Sys::Close(SocketHandle socket)
{
    // Before closesocket: afterwards the same value may name a new socket.
    Waits().Forget(Native(socket));
    return ::closesocket(Native(socket)) == 0 ? 0 : -1;
}

int Sys::ReceiveDrops(SocketHandle /*socket*/, std::uint64_t* /*count*/)
{
    // Windows Sockets keep no count of the datagrams a full buffer dropped.
    return Fail(WSAEOPNOTSUPP);
}

int Sys::ReceiveBufferSize(SocketHandle socket, int* bytes)
{
    int length = sizeof *bytes;
    return ::getsockopt(Native(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(bytes), &length) == 0 ? 0 : -1;
}

int Sys::LastError()
{
    return ::WSAGetLastError();
}

bool Sys::SocketStartup()
{
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return false;
    // Version 1.1 and nothing else; a library that offers only another one
    // is let go again.
    if (data.wVersion != MAKEWORD(1, 1)) {
        ::WSACleanup();
        return false;
    }
    return true;
}

bool Sys::StartThread(ThreadRoutine routine, void* arg, ThreadHandle* handle, std::uint32_t* threadId)
{
    // cppcheck-suppress unreadVariable ; it is the new thread's argument
    auto* start = new (std::nothrow) ThreadStart{routine, arg};
    if (start == nullptr) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    unsigned id = 0;
    // _beginthreadex, not CreateThread: the C runtime then sets the thread up
    // for itself too.
    const std::uintptr_t thread = ::_beginthreadex(nullptr, 0, ThreadMain, start, 0, &id);
    if (thread == 0) {
        delete start;
        return false;
    }
    *handle = thread;
    *threadId = id;
    return true;
}

void Sys::JoinThread(ThreadHandle handle)
{
    if (handle == 0)
        return;
    const win32::KernelHandle thread(reinterpret_cast<HANDLE>(handle));
    ::WaitForSingleObject(thread.get(), INFINITE);
}

void Sys::Sleep(unsigned milliseconds)
{
    ::Sleep(milliseconds);
}

std::string ErrorText(int code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    ::LocalFree(text);
    // The system's texts end with a full stop and a line end.
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    // A system without the text (Wine has none for Windows Sockets codes)
    // still gets the code, named as Windows names it.
    if (message.empty())
        return (code >= WSABASEERR && code < WSABASEERR + 2000 ? "Windows Sockets error " : "Windows error ") +
               std::to_string(code);
    return win32::WideToUtf8(message);
}

}  // namespace orvel::sys
