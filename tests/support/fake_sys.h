// SPDX-License-Identifier: MIT
// The one Sys of the tests. By default it touches nothing real: sockets are
// numbers, sends and process starts are recorded, Sleep advances a virtual
// clock, and datagrams reach a receive socket only when a test delivers
// them. With realSockets it passes sockets, threads and the adapter list to
// the OS and watches them instead: it counts every batch the receive threads
// take on the two receive ports and shows each datagram to an observer.
// Either way a chosen call can be made to fail. Install it with
// ScopedFakeSys before the code under test creates its transport.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
/// a socket without the broadcast permission is refused (and still recorded).
struct SentDatagram {
    std::uint64_t atMs = 0;   // virtual time of the send
    std::string destination;  // dotted text of the target address
    std::uint16_t port = 0;
    bool broadcastEnabled = false;  // the broadcast permission was set on the socket first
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

/// Sees every datagram the receive threads take, on their threads, before
/// the transport looks at it.
class DatagramObserver {
public:
    virtual ~DatagramObserver() = default;
    /// data holds the first min(length, slot) bytes.
    virtual void OnReceived(std::uint16_t port, const std::uint8_t* data, std::size_t length) = 0;
};

class FakeSys : public sys::Sys {
public:
    struct Bound {
        sys::SocketHandle socket;
        std::string address;
        std::uint16_t port;
    };
    struct Option {
        sys::SocketHandle socket;
        sys::SocketOption option;
        int value;
    };
    struct Thread {
        sys::ThreadRoutine routine;
        void* arg;
    };

    FakeSys();
    ~FakeSys() override;
    FakeSys(const FakeSys&) = delete;
    FakeSys& operator=(const FakeSys&) = delete;

    // What the fake answers; set before use.
    /// Sockets, threads and the adapter list of the OS (the fields below that
    /// answer for them are then unused); receives are counted per port.
    bool realSockets = false;
    /// Sleep really sleeps (it is still recorded and counted).
    bool realTime = false;
    /// SpawnDetached really starts the process (it is still recorded).
    bool realSpawn = false;
    std::vector<sys::AdapterAddress> adapters;
    bool adapterListFails = false;
    int spawnResult = 0;             // 0, or the error code SpawnDetached returns
    bool runThreads = false;         // false: StartThread records the routine without running it
    int receiveBufferCap = 1 << 30;  // the largest receive buffer the system gives
    /// Called at the start of every OpenUdpSocket, Bind, SetOption, SendTo,
    /// ReceiveBatch, TryReceiveBatch, ShutdownReceive, Close, ReceiveDrops, StartThread and SpawnDetached
    /// with the call's name; a non-zero result fails the call with that
    /// error code. Unset: only the faults set with Fail apply.
    std::function<int(std::string_view call)> inject;
    /// Called inside Sleep before the clock moves, e.g. to observe a widget;
    /// what it returns becomes the Sleep event's text.
    std::function<std::string(unsigned milliseconds)> onSleep;
    /// Called after every recorded send, outside the fake's lock: a scripted
    /// device answers here with Deliver.
    std::function<void(const SentDatagram& sent)> onSend;

    /// Makes the nth call (1-based, counted from now) of `call` fail with
    /// code; nth 0 makes every call from now on fail. One fault per call name.
    void Fail(const std::string& call, int nth, int code);
    void ClearFaults();
    /// Sleeps and process starts virtual (true) or real (false).
    void SetVirtual(bool on)
    {
        realTime = !on;
        realSpawn = !on;
    }

    /// What the system has dropped so far on the socket bound to port.
    void SetReceiveDrops(std::uint16_t port, std::uint64_t count);
    /// As a system that keeps no drop count.
    void SetReceiveDropsUnknown();

    /// A datagram from `from` for the virtual socket bound to port: the next
    /// ReceiveBatch on it takes it (a blocked one wakes).
    void Deliver(std::uint16_t port, std::vector<std::uint8_t> datagram, sys::Ipv4Endpoint from = {});
    /// Runs recorded routine `index` to its end on the calling thread; its
    /// receives take what was delivered and fail once nothing is left.
    void RunThread(std::size_t index);

    sys::SocketHandle OpenUdpSocket() override;
    int Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local) override;
    int SetOption(sys::SocketHandle socket, sys::SocketOption option, int value) override;
    int SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length,
               const sys::Ipv4Endpoint& to) override;
    /// Virtual: takes what was delivered to the socket's port; with nothing
    /// there it waits when runThreads (as a real receive would) and fails
    /// otherwise; 0 once the socket is shut.
    int ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count) override;
    /// Virtual: takes what was delivered, 0 when nothing is (or once shut).
    /// Only looks that return datagrams count as batches; none is recorded
    /// in receiveSockets.
    int TryReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count) override;
    int ShutdownReceive(sys::SocketHandle socket) override;
    int Close(sys::SocketHandle socket) override;
    /// Virtual: the count set with SetReceiveDrops for the socket's port (0
    /// unset); fails with EOPNOTSUPP once SetReceiveDropsUnknown was called.
    int ReceiveDrops(sys::SocketHandle socket, std::uint64_t* count) override;
    /// Virtual: the latest receive buffer set on the socket, at most
    /// receiveBufferCap (the cap when none was set).
    int ReceiveBufferSize(sys::SocketHandle socket, int* bytes) override;
    int LastError() override;
    bool AdapterAddresses(std::vector<sys::AdapterAddress>* out) override;
    bool StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                     std::uint32_t* threadId) override;
    void JoinThread(sys::ThreadHandle handle) override;
    void Sleep(unsigned milliseconds) override;
    int SpawnDetached(const std::vector<std::string>& argv) override;
    void Log(const char* text) override;

    /// Adds an observation of the test's own (a progress position, a push) to the timeline.
    void Note(std::string text);

    std::uint64_t NowMs() const;
    std::uint64_t SleptMs() const;
    std::vector<FakeEvent> Events() const;
    std::vector<SentDatagram> Sends() const;
    std::vector<std::string> Logs() const;
    std::vector<std::vector<std::string>> Spawns() const;
    /// Virtual sockets handed out and not closed yet.
    std::size_t OpenSockets() const;
    /// Forgets everything recorded so far; the clock and open sockets stay.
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
    /// Waits (at most timeoutMs) until the thread of port is done with its
    /// kth datagram and blocked again.
    bool WaitDone(std::uint16_t port, std::uint64_t k, int timeoutMs) const;

    // Written as the calls come (under the fake's lock), read by the test
    // once the code under test is quiet.
    std::vector<Bound> binds;
    std::vector<Option> options;
    std::vector<Thread> threads;                    // every routine started
    std::vector<sys::SocketHandle> receiveSockets;  // one entry per ReceiveBatch call on a virtual socket

private:
    struct Port {
        std::atomic<sys::SocketHandle> socket{sys::kInvalidSocket};
        std::atomic<std::uint64_t> began{0};
        std::atomic<std::uint64_t> batches{0};
        std::atomic<std::uint64_t> returned{0};
    };
    struct Incoming {
        std::vector<std::uint8_t> bytes;
        sys::Ipv4Endpoint from;
    };
    struct Fault {
        int nth = 0;
        int code = 0;
        int calls = 0;
    };

    static int FailWith(int code);
    /// 0, or the error code the call must fail with.
    int Injected(std::string_view call);
    void Record(FakeEvent event);
    Port* PortOf(sys::SocketHandle socket);
    const Port* PortNumbered(std::uint16_t port) const;
    int TakeDelivered(sys::SocketHandle socket, sys::Datagram* slots, int count, bool wait);
    void Observe(Port* port, const sys::Datagram* slots, int n);

    mutable std::mutex m_mutex;
    std::condition_variable m_delivered;
    std::map<std::string, Fault, std::less<>> m_faults;
    std::uint64_t m_nowMs = 0;
    std::uint64_t m_sleptMs = 0;
    sys::SocketHandle m_nextSocket = 100;
    std::set<sys::SocketHandle> m_open;
    std::set<sys::SocketHandle> m_broadcast;
    std::set<sys::SocketHandle> m_shut;
    std::map<sys::SocketHandle, std::uint16_t> m_boundPorts;
    std::map<std::uint16_t, std::deque<Incoming>> m_incoming;
    std::map<std::uint16_t, std::uint64_t> m_drops;
    bool m_dropsUnknown = false;
    std::map<sys::ThreadHandle, std::thread> m_threads;
    std::vector<FakeEvent> m_events;
    std::vector<SentDatagram> m_sends;
    std::uint32_t m_nextThreadId = 1;
    std::atomic<DatagramObserver*> m_observer{nullptr};
    Port m_boot;
    Port m_app;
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
