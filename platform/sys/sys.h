// SPDX-License-Identifier: MIT
// The operating-system seam: every socket call, the adapter list, thread and
// process start, sleeping and the diagnostic log go through one Sys object,
// so tests can run in virtual time and inject faults without trickery.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvel::sys {

/// One IPv4 address of a network adapter, as texts the way the OS gives them.
struct AdapterAddress {
    std::string adapter;
    std::string address;
    std::string mask;
};

using ThreadRoutine = void (*)(void* arg);

class Sys {
public:
    virtual ~Sys();

    // Socket calls with POSIX results: -1 on failure, the code in LastError().
    virtual int Socket(int domain, int type, int protocol);
    virtual int Bind(int fd, const sockaddr* address, socklen_t length);
    virtual int SetSockOpt(int fd, int level, int name, const void* value, socklen_t length);
    virtual ssize_t SendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr* to,
                           socklen_t toLength);
    virtual ssize_t Recv(int fd, void* buffer, std::size_t length, int flags);
    virtual int Close(int fd);
    /// Error code of the last failed call on this thread (errno here).
    virtual int LastError();

    /// The socket library's start-up; POSIX sockets need none, so it succeeds.
    virtual bool SocketStartup();

    /// IPv4 addresses of every adapter but loopback, in the OS's adapter order;
    /// false when the list cannot be read.
    virtual bool AdapterAddresses(std::vector<AdapterAddress>* out);

    /// Starts a detached thread; false when it cannot be started.
    virtual bool StartThread(ThreadRoutine routine, void* arg, std::uint32_t* threadId);

    virtual void Sleep(unsigned milliseconds);

    /// Starts argv[0] (searched in PATH) directly, without a shell, inheriting
    /// no descriptor (its standard streams are /dev/null), without waiting; the
    /// child is reaped when it ends. Returns 0, or the error code when it
    /// cannot be started.
    virtual int SpawnDetached(const std::vector<std::string>& argv);

    /// Writes the text to standard output as it stands and flushes.
    virtual void Log(const char* text);
};

/// The Sys in use; a process-wide default until a test installs its own.
Sys& Current();
/// Installs a replacement (nullptr restores the default). Not thread-safe:
/// call it before the threads that use Current() exist.
void SetCurrent(Sys* replacement);

/// printf-style diagnostic log line through Current().Log.
void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orvel::sys
