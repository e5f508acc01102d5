// SPDX-License-Identifier: MIT
// A Sys that touches nothing real: sockets are numbers, sends and process
// starts are recorded, and Sleep advances a virtual clock. Install it with
// ScopedFakeSys before the code under test creates its transport.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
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
    /// Called at the start of every OpenUdpSocket, Bind, SetOption, SendTo,
    /// ReceiveBatch, ShutdownReceive, Close and StartThread with the call's
    /// name; a non-zero result fails the call with that error code. Unset:
    /// every call succeeds.
    std::function<int(std::string_view call)> inject;
    /// Called inside Sleep before the clock moves, e.g. to observe a widget;
    /// what it returns becomes the Sleep event's text.
    std::function<std::string(unsigned milliseconds)> onSleep;

    ~FakeSys() override;
    FakeSys(const FakeSys&) = delete;
    FakeSys& operator=(const FakeSys&) = delete;

    sys::SocketHandle OpenUdpSocket() override;
    int Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local) override;
    int SetOption(sys::SocketHandle socket, sys::SocketOption option, int value) override;
    int SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length,
               const sys::Ipv4Endpoint& to) override;
    /// 0 once the socket is shut, else fails at once (there is nothing to
    /// receive); receive loops are not run by default.
    int ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count) override;
    int ShutdownReceive(sys::SocketHandle socket) override;
    int Close(sys::SocketHandle socket) override;
    int LastError() override;
    bool AdapterAddresses(std::vector<sys::AdapterAddress>* out) override;
    bool StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                     std::uint32_t* threadId) override;
    /// Joins a thread that runThreads started; the others never ran.
    void JoinThread(sys::ThreadHandle handle) override;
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
    /// Sockets handed out and not closed yet.
    std::size_t OpenSockets() const;
    /// Forgets everything recorded so far; the clock and open sockets stay.
    void ClearRecords();

protected:
    static int Fail(int code);
    /// Whether the socket was shut for receiving.
    bool IsShut(sys::SocketHandle socket) const;

private:
    int Injected(std::string_view call);
    void Record(FakeEvent event);

    mutable std::mutex m_mutex;
    std::uint64_t m_nowMs = 0;
    sys::SocketHandle m_nextSocket = 100;
    std::set<sys::SocketHandle> m_open;
    std::set<sys::SocketHandle> m_broadcast;
    std::set<sys::SocketHandle> m_shut;
    std::map<sys::ThreadHandle, std::thread> m_threads;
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
