// SPDX-License-Identifier: MIT
// A Sys that touches nothing real: sockets are numbers, sends and process
// starts are recorded, and Sleep advances a virtual clock. Install it with
// ScopedFakeSys before the code under test creates its transport.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/sys.h"

namespace orvel::test {

/// One datagram handed to SendTo. As on Linux, a send to 255.255.255.255 from
/// a socket without SO_BROADCAST is refused (and still recorded).
struct SentDatagram {
    std::uint64_t atMs = 0;   // virtual time of the send
    std::string destination;  // dotted text of the target address
    std::uint16_t port = 0;
    bool broadcastEnabled = false;  // SO_BROADCAST was set on the socket first
    std::vector<std::uint8_t> bytes;
    int error = 0;  // non-zero: refused like the kernel refuses it (EACCES)
};

/// One thing that happened, in the order it happened.
struct FakeEvent {
    enum class Kind {
        Send,
        Sleep,
        Spawn,
        Log,
        Note
    };
    Kind kind = Kind::Note;
    std::uint64_t atMs = 0;         // virtual time when it began
    unsigned sleepMs = 0;           // Sleep
    std::size_t sendIndex = 0;      // Send: index into sends()
    std::vector<std::string> argv;  // Spawn
    std::string text;               // Log, Note; Sleep: what onSleep returned
};

class FakeSys : public sys::Sys {
public:
    FakeSys();

    // What the fake answers; set before use.
    std::vector<sys::AdapterAddress> adapters;
    bool adapterListFails = false;
    int spawnResult = 0;      // 0, or the error code SpawnDetached returns
    bool runThreads = false;  // false: StartThread succeeds without running the routine
    /// Called at the start of every Socket, Bind, SetSockOpt, SendTo, Recv,
    /// Close and StartThread with the call's name; a non-zero result fails the
    /// call with that error code. Unset: every call succeeds.
    std::function<int(std::string_view call)> inject;
    /// Called inside Sleep before the clock moves, e.g. to observe a widget;
    /// what it returns becomes the Sleep event's text.
    std::function<std::string(unsigned milliseconds)> onSleep;

    int Socket(int domain, int type, int protocol) override;
    int Bind(int fd, const sockaddr* address, socklen_t length) override;
    int SetSockOpt(int fd, int level, int name, const void* value, socklen_t length) override;
    ssize_t SendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr* to,
                   socklen_t toLength) override;
    /// Fails at once (there is nothing to receive); receive loops are not run by default.
    ssize_t Recv(int fd, void* buffer, std::size_t length, int flags) override;
    int Close(int fd) override;
    int LastError() override;
    bool AdapterAddresses(std::vector<sys::AdapterAddress>* out) override;
    bool StartThread(sys::ThreadRoutine routine, void* arg, std::uint32_t* threadId) override;
    void Sleep(unsigned milliseconds) override;
    int SpawnDetached(const std::vector<std::string>& argv) override;
    void Log(const char* text) override;

    /// Adds an observation of the test's own (a progress position, a push) to the timeline.
    void Note(std::string text);

    std::uint64_t NowMs() const;
    std::vector<FakeEvent> Events() const;
    std::vector<SentDatagram> Sends() const;
    std::vector<std::string> Logs() const;
    std::vector<std::vector<std::string>> Spawns() const;
    /// Descriptors handed out and not closed yet.
    std::size_t OpenSockets() const;
    /// Forgets everything recorded so far; the clock and open sockets stay.
    void ClearRecords();

private:
    int Fail(int code);
    int Injected(std::string_view call);
    void Record(FakeEvent event);

    mutable std::mutex m_mutex;
    std::uint64_t m_nowMs = 0;
    int m_nextFd = 100;
    std::set<int> m_open;
    std::set<int> m_broadcastFds;
    std::vector<FakeEvent> m_events;
    std::vector<SentDatagram> m_sends;
    std::uint32_t m_nextThreadId = 1;
};

/// Installs a FakeSys as sys::Current() for its lifetime.
class ScopedFakeSys {
public:
    explicit ScopedFakeSys(FakeSys& fake)
    {
        sys::SetCurrent(&fake);
    }
    ~ScopedFakeSys()
    {
        sys::SetCurrent(nullptr);
    }
    ScopedFakeSys(const ScopedFakeSys&) = delete;
    ScopedFakeSys& operator=(const ScopedFakeSys&) = delete;
};

}  // namespace orvel::test
