// SPDX-License-Identifier: MIT
#include "observing_sys.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "net/udps.h"

namespace orvel::test {

// Forwards system calls to the real Sys while it counts, records or fails them for a test. Bind
// ties a socket to one of two port records; ReceiveBatch finds the record by that socket, updates
// its counters and shows each datagram to the observer, and WaitDone polls the counters. The calls
// that can fail ask Injected before they touch the system. The mutex guards the fault settings,
// logs and spawns, while the port counters and switches are atomics used without it.
ObservingSys& ObservingSys::Instance()
{
    static auto* const instance = new ObservingSys;  // receive threads outlive main
    return *instance;
}

// One fault is armed at a time, and a new one replaces the last. Setting m_calls to 0 makes nth
// count from this moment.
void ObservingSys::Fail(const std::string& call, int nth, int code)
{
    std::lock_guard lock(m_mutex);
    m_failCall = call;
    m_failNth = nth;
    m_failCode = code;
    m_calls = 0;
}

void ObservingSys::ClearFaults()
{
    // m_calls only counts up from 0, so it can never equal -1.
    Fail(std::string(), -1, 0);
}

void ObservingSys::SetVirtual(bool on)
{
    m_virtual = on;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::vector<std::string>> ObservingSys::Spawns() const
{
    std::lock_guard lock(m_mutex);
    return m_spawns;
}

std::vector<std::string> ObservingSys::Logs() const
{
    std::lock_guard lock(m_mutex);
    return m_logs;
}

void ObservingSys::ClearRecords()
{
    std::lock_guard lock(m_mutex);
    m_logs.clear();
    m_spawns.clear();
    m_sleptMs = 0;
}

// Only calls of the armed name are counted. After Fail("Bind", 2, code) the first Bind gets 0, the
// second gets code and the third gets 0 again.
int ObservingSys::Injected(const char* call)
{
    std::lock_guard lock(m_mutex);
    if (m_failCall != call)
        return 0;
    ++m_calls;
    return m_failNth == 0 || m_calls == m_failNth ? m_failCode : 0;
}

// A socket in neither record gives nullptr; ReceiveBatch then still receives on it, but counts and
// shows nothing.
ObservingSys::Port* ObservingSys::PortOf(sys::SocketHandle socket)
{
    if (socket == m_boot.socket.load())
        return &m_boot;
    if (socket == m_app.socket.load())
        return &m_app;
    return nullptr;
}

// For a port other than these two the result is nullptr, which the three count readers turn into
// 0.
const ObservingSys::Port* ObservingSys::PortNumbered(std::uint16_t port) const
{
    return port == PORT_BOOT_HOST ? &m_boot : port == PORT_APP_HOST ? &m_app : nullptr;
}

std::uint64_t ObservingSys::Began(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->began.load();
}

void ObservingSys::ResetPorts()
{
    for (Port* p : {&m_boot, &m_app}) {
        p->socket = sys::kInvalidSocket;
        p->began = 0;
        p->batches = 0;
        p->returned = 0;
    }
}

std::uint64_t ObservingSys::Batches(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->batches.load();
}

std::uint64_t ObservingSys::Returned(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->returned.load();
}

// With 3 batches that returned 10 datagrams and a 4th begun, began is 4 and batches is 3, so k =
// 10 is met and k = 11 is not. Even k = 0 needs a receive to have begun.
bool ObservingSys::WaitDone(std::uint16_t port, std::uint64_t k, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Read in this order: what the datagrams counted came from batches that
    // ended before the one now begun.
    const auto done = [&] {
        const std::uint64_t returned = Returned(port);
        const std::uint64_t began = Began(port);
        return returned >= k && began == Batches(port) + 1;
    };
    while (!done()) {
        // The deadline is looked at only after done() has failed, so a timeoutMs of 0 still gets
        // one check.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

sys::SocketHandle ObservingSys::OpenUdpSocket()
{
    if (const int code = Injected("OpenUdpSocket")) {
        // LastError() reads errno, so the caller finds the injected code just where a real one
        // would be.
        errno = code;
        return sys::kInvalidSocket;
    }
    return Sys::OpenUdpSocket();
}

int ObservingSys::Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local)
{
    if (const int code = Injected("Bind")) {
        errno = code;
        return -1;
    }
    // A bind that fails, or one to another port, leaves both records as they were.
    const int result = Sys::Bind(socket, local);
    // A new receive socket: its thread starts after this, so the counts begin at 0.
    if (Port* p = local.port == PORT_BOOT_HOST  ? &m_boot
                  : local.port == PORT_APP_HOST ? &m_app
                                                : nullptr;
        result == 0 && p != nullptr) {
        p->began = 0;
        p->batches = 0;
        p->returned = 0;
        // The socket is stored last: PortOf can match it only once the counts are back at 0.
        p->socket = socket;
    }
    return result;
}

int ObservingSys::SetOption(sys::SocketHandle socket, sys::SocketOption option, int value)
{
    if (const int code = Injected("SetOption")) {
        errno = code;
        return -1;
    }
    return Sys::SetOption(socket, option, value);
}

int ObservingSys::SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length,
                         const sys::Ipv4Endpoint& to)
{
    if (const int code = Injected("SendTo")) {
        errno = code;
        return -1;
    }
    return Sys::SendTo(socket, data, length, to);
}

int ObservingSys::ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count)
{
    Port* port = PortOf(socket);
    // Raised before the call that may block, so a thread waiting for data shows one more receive
    // begun than batches returned.
    if (port != nullptr)
        ++port->began;
    const int n = Sys::ReceiveBatch(socket, slots, count);
    if (port != nullptr && n > 0) {
        // The observer runs on the receive thread and is not owned here, so it must outlive any
        // receive that may still use it.
        if (DatagramObserver* observer = m_observer.load())
            for (int i = 0; i < n; ++i)
                observer->OnReceived(port == &m_boot ? PORT_BOOT_HOST : PORT_APP_HOST, slots[i].data, slots[i].length);
        port->returned += static_cast<std::uint64_t>(n);
        ++port->batches;
    }
    return n;
}

int ObservingSys::LastError()
{
    return errno;
}

bool ObservingSys::StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle,
                               std::uint32_t* threadId)
{
    // Any nonzero code will do, since the caller is told only false.
    if (Injected("StartThread") != 0)
        return false;
    return Sys::StartThread(routine, arg, handle, threadId);
}

void ObservingSys::Sleep(unsigned milliseconds)
{
    // Added in both modes, so SleptMs() gives the time asked for whether or not the thread really
    // slept.
    m_sleptMs += milliseconds;
    if (!m_virtual)
        Sys::Sleep(milliseconds);
}

int ObservingSys::SpawnDetached(const std::vector<std::string>& argv)
{
    // The code itself is the result here, not -1 with errno. A start that is made to fail is not
    // recorded.
    if (const int code = Injected("SpawnDetached"))
        return code;
    {
        // The lock ends with this block, so a real process start does not hold up threads that log
        // or ask for a fault.
        std::lock_guard lock(m_mutex);
        m_spawns.push_back(argv);
    }
    return m_virtual ? 0 : Sys::SpawnDetached(argv);
}

void ObservingSys::Log(const char* text)
{
    {
        std::lock_guard lock(m_mutex);
        m_logs.emplace_back(text);
    }
    Sys::Log(text);
}

}  // namespace orvel::test
