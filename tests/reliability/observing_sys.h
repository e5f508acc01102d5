// SPDX-License-Identifier: MIT
// The real Sys with eyes and a switch: it counts every receive on the two
// receive ports and shows each datagram to an observer, fails a chosen call
// on demand, and can make sleeps and process starts virtual. One instance is
// installed for the whole test process before any thread exists, because
// receive threads of earlier tests still hold sys::Current().
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/sys.h"

namespace orvel::test {

/// Sees every datagram the receive threads read, on their threads, before
/// the transport looks at it.
class DatagramObserver {
public:
    virtual ~DatagramObserver() = default;
    /// data holds the first min(length, receive buffer) bytes.
    virtual void OnReceived(std::uint16_t port, const std::uint8_t* data, std::size_t length) = 0;
};

class ObservingSys : public sys::Sys {
public:
    static ObservingSys& Instance();

    /// Makes the nth call (1-based, counted from now) of `call` fail with
    /// code; nth 0 makes every call from now on fail. `call` is one of
    /// OpenUdpSocket, Bind, SetOption, SendTo, StartThread, SpawnDetached.
    void Fail(const std::string& call, int nth, int code);
    void ClearFaults();
    /// Sleeps only add to SleptMs(); process starts are recorded, not made.
    void SetVirtual(bool on);
    std::uint64_t SleptMs() const
    {
        return m_sleptMs.load();
    }
    std::vector<std::vector<std::string>> Spawns() const;
    std::vector<std::string> Logs() const;
    void ClearRecords();
    void SetObserver(DatagramObserver* observer)
    {
        m_observer.store(observer);
    }

    /// Batch receives that began / returned datagrams on port, and the
    /// datagrams they returned, since the latest socket bound to it. A thread
    /// that has begun one batch more than it got back is done with every
    /// datagram returned before.
    std::uint64_t Began(std::uint16_t port) const;
    std::uint64_t Batches(std::uint16_t port) const;
    std::uint64_t Returned(std::uint16_t port) const;
    /// Forgets both receive sockets and their counts (a new test's start).
    void ResetPorts();
    /// Waits (at most timeoutMs) until the thread of port is done with its
    /// kth datagram and blocked again.
    bool WaitDone(std::uint16_t port, std::uint64_t k, int timeoutMs) const;

    sys::SocketHandle OpenUdpSocket() override;
    int Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local) override;
    int SetOption(sys::SocketHandle socket, sys::SocketOption option, int value) override;
    int SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length,
               const sys::Ipv4Endpoint& to) override;
    int ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count) override;
    int LastError() override;
    bool StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                     std::uint32_t* threadId) override;
    void Sleep(unsigned milliseconds) override;
    int SpawnDetached(const std::vector<std::string>& argv) override;
    void Log(const char* text) override;

private:
    struct Port {
        std::atomic<sys::SocketHandle> socket{sys::kInvalidSocket};
        std::atomic<std::uint64_t> began{0};
        std::atomic<std::uint64_t> batches{0};
        std::atomic<std::uint64_t> returned{0};
    };
    ObservingSys() = default;
    /// 0, or the error code the call must fail with.
    int Injected(const char* call);
    Port* PortOf(sys::SocketHandle socket);
    const Port* PortNumbered(std::uint16_t port) const;

    mutable std::mutex m_mutex;
    std::string m_failCall;
    int m_failNth = -1;
    int m_failCode = 0;
    int m_calls = 0;
    std::vector<std::string> m_logs;
    std::vector<std::vector<std::string>> m_spawns;
    std::atomic<bool> m_virtual{false};
    std::atomic<std::uint64_t> m_sleptMs{0};
    std::atomic<DatagramObserver*> m_observer{nullptr};
    Port m_boot;
    Port m_app;
};

}  // namespace orvel::test
