// SPDX-License-Identifier: MIT
#include "observing_sys.h"

#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "net/udps.h"

namespace orvel::test {

ObservingSys& ObservingSys::Instance()
{
    static auto* const instance = new ObservingSys;  // receive threads outlive main
    return *instance;
}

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
    Fail(std::string(), -1, 0);
}

void ObservingSys::SetVirtual(bool on)
{
    m_virtual = on;
}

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

int ObservingSys::Injected(const char* call)
{
    std::lock_guard lock(m_mutex);
    if (m_failCall != call)
        return 0;
    ++m_calls;
    return m_failNth == 0 || m_calls == m_failNth ? m_failCode : 0;
}

ObservingSys::Port* ObservingSys::PortOf(int fd)
{
    if (fd == m_boot.fd.load())
        return &m_boot;
    if (fd == m_app.fd.load())
        return &m_app;
    return nullptr;
}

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
        p->fd = -1;
        p->began = 0;
        p->returned = 0;
    }
}

std::uint64_t ObservingSys::Returned(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->returned.load();
}

bool ObservingSys::WaitDone(std::uint16_t port, std::uint64_t k, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Began(port) < k + 1) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int ObservingSys::Socket(int domain, int type, int protocol)
{
    if (const int code = Injected("Socket")) {
        errno = code;
        return -1;
    }
    return Sys::Socket(domain, type, protocol);
}

int ObservingSys::Bind(int fd, const sockaddr* address, socklen_t length)
{
    if (const int code = Injected("Bind")) {
        errno = code;
        return -1;
    }
    const int result = Sys::Bind(fd, address, length);
    if (result == 0 && address->sa_family == AF_INET) {
        const std::uint16_t port = ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
        // A new receive socket: its thread starts after this, so the counts begin at 0.
        if (Port* p = port == PORT_BOOT_HOST ? &m_boot : port == PORT_APP_HOST ? &m_app : nullptr) {
            p->began = 0;
            p->returned = 0;
            p->fd = fd;
        }
    }
    return result;
}

int ObservingSys::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length)
{
    if (const int code = Injected("SetSockOpt")) {
        errno = code;
        return -1;
    }
    return Sys::SetSockOpt(fd, level, name, value, length);
}

ssize_t ObservingSys::SendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr* to,
                             socklen_t toLength)
{
    if (const int code = Injected("SendTo")) {
        errno = code;
        return -1;
    }
    return Sys::SendTo(fd, data, length, flags, to, toLength);
}

ssize_t ObservingSys::Recv(int fd, void* buffer, std::size_t length, int flags)
{
    Port* port = PortOf(fd);
    if (port != nullptr)
        ++port->began;
    const ssize_t n = Sys::Recv(fd, buffer, length, flags);
    if (port != nullptr && n >= 0) {
        if (DatagramObserver* observer = m_observer.load())
            observer->OnReceived(port == &m_boot ? PORT_BOOT_HOST : PORT_APP_HOST, static_cast<std::uint8_t*>(buffer),
                                 n);
        ++port->returned;
    }
    return n;
}

int ObservingSys::LastError()
{
    return errno;
}

bool ObservingSys::StartThread(sys::ThreadRoutine routine, void* arg, std::uint32_t* threadId)
{
    if (Injected("StartThread") != 0)
        return false;
    return Sys::StartThread(routine, arg, threadId);
}

void ObservingSys::Sleep(unsigned milliseconds)
{
    m_sleptMs += milliseconds;
    if (!m_virtual)
        Sys::Sleep(milliseconds);
}

int ObservingSys::SpawnDetached(const std::vector<std::string>& argv)
{
    if (const int code = Injected("SpawnDetached"))
        return code;
    {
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
