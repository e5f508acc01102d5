// SPDX-License-Identifier: MIT
// The operating-system seam: every socket call, the adapter list, thread and
// process start, sleeping and the diagnostic log go through one Sys object,
// so tests can run in virtual time and inject faults without trickery. The
// interface names no OS type; each backend (posix/, win32/) implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel::sys {

/// A socket as the OS knows it: a descriptor on POSIX, a SOCKET on Windows.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kInvalidSocket = -1;

/// An IPv4 address and port. address is a dotted-quad value: first octet in the
/// least significant byte (so its bytes in memory are network order); port in
/// host order.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

enum class SocketOption {
    Broadcast,      // value 1 permits sends to broadcast addresses
    ReceiveBuffer,  // value in bytes
    // Windows: no other socket may bind the same port. POSIX: accepted, no
    // effect (Linux never shares a bound UDP port without SO_REUSEADDR/PORT).
    ExclusiveAddressUse,
};

/// One slot of a batch receive. The caller owns data (capacity bytes).
struct Datagram {
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;  // the datagram's real length; more than capacity when cut off
    Ipv4Endpoint from;
};

/// One IPv4 address of a network adapter, as texts the way the OS gives them.
struct AdapterAddress {
    std::string adapter;
    std::string address;
    std::string mask;
};

using ThreadRoutine = void (*)(void* arg);
/// A started thread; 0 is none. Joined once with JoinThread.
using ThreadHandle = std::uintptr_t;

class Sys {
public:
    virtual ~Sys();

    // Sockets. Results: 0 or a handle on success; -1 / kInvalidSocket on
    // failure with the OS code in LastError() (errno; WSAGetLastError()).
    virtual SocketHandle OpenUdpSocket();  // IPv4 datagram socket, not inherited by children
    virtual int Bind(SocketHandle socket, const Ipv4Endpoint& local);
    virtual int SetOption(SocketHandle socket, SocketOption option, int value);
    /// Bytes sent, or -1.
    virtual int SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t length, const Ipv4Endpoint& to);
    /// Blocks until at least one datagram is there, then fills up to count
    /// slots without blocking again. Returns the slots filled, 0 once
    /// ShutdownReceive was called on the socket, -1 on failure.
    virtual int ReceiveBatch(SocketHandle socket, Datagram* slots, int count);
    /// As ReceiveBatch, but never waits: the slots filled with what is
    /// queued now; 0 when nothing is, and 0 once ShutdownReceive was called
    /// (the next ReceiveBatch tells which); -1 on failure.
    virtual int TryReceiveBatch(SocketHandle socket, Datagram* slots, int count);
    /// Thread-safe: wakes a ReceiveBatch blocked on socket and makes every
    /// later one return 0. The handle stays open until Close.
    virtual int ShutdownReceive(SocketHandle socket);
    /// Once no receive on the socket runs (ShutdownReceive, then wait for it).
    virtual int Close(SocketHandle socket);
    /// How many datagrams for this socket the system has dropped since it was
    /// opened, above all for a full receive buffer: 0, or -1 where the
    /// system keeps no such count (Windows) or cannot tell it.
    virtual int ReceiveDrops(SocketHandle socket, std::uint64_t* count);
    /// The receive buffer the system gave the socket, in bytes as it reports
    /// them (Linux: twice what it granted, for its bookkeeping): 0 or -1.
    virtual int ReceiveBufferSize(SocketHandle socket, int* bytes);
    /// Error code of the last failed call on this thread.
    virtual int LastError();

    /// The socket library's start-up at version 1.1 (POSIX needs none and
    /// succeeds).
    virtual bool SocketStartup();
    /// IPv4 addresses of every adapter but loopback, in the OS's adapter
    /// order; an adapter without one (0.0.0.0) gives no entry. False when
    /// the list cannot be read.
    virtual bool AdapterAddresses(std::vector<AdapterAddress>* out);

    /// Starts a joinable thread; false when it cannot be started. threadId
    /// gets the OS's (or a running) identifier.
    virtual bool StartThread(ThreadRoutine routine, void* arg, ThreadHandle* handle, std::uint32_t* threadId);
    virtual void JoinThread(ThreadHandle handle);

    virtual void Sleep(unsigned milliseconds);

    /// Starts argv[0] directly, never through a shell, without waiting and
    /// inheriting no handle; the child's standard streams go nowhere. argv[0]
    /// is a full path or (POSIX only) a name searched in PATH. Returns 0 or
    /// the OS error code.
    virtual int SpawnDetached(const std::vector<std::string>& argv);

    /// Hands the text to standard output as it stands, never waiting for the
    /// reader: while it does not read, lines are dropped and counted (see
    /// log_writer.h). A failed write (closed pipe) loses the line and nothing else.
    virtual void Log(const char* text);
};

/// The system's own words for an error code that LastError() gave (strerror;
/// FormatMessage on Windows), without a closing full stop or line end.
std::string ErrorText(int code);

/// The Sys in use; a process-wide default until a test installs its own.
Sys& Current();
/// Installs a replacement (nullptr restores the default). Not thread-safe:
/// call it before the threads that use Current() exist.
void SetCurrent(Sys* replacement);

/// printf-style diagnostic log line through Current().Log.
#if defined(__GNUC__)
void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
void LogF(const char* format, ...);
#endif

}  // namespace orvel::sys
