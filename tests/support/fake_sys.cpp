// SPDX-License-Identifier: MIT
#include "fake_sys.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace orvel::test {

namespace {

thread_local int t_lastError = 0;

}  // namespace

FakeSys::FakeSys() = default;

int FakeSys::Fail(int code)
{
    t_lastError = code;
    return -1;
}

int FakeSys::Injected(std::string_view call)
{
    return inject ? inject(call) : 0;
}

void FakeSys::Record(FakeEvent event)
{
    event.atMs = m_nowMs;
    m_events.push_back(std::move(event));
}

int FakeSys::Socket(int /*domain*/, int /*type*/, int /*protocol*/)
{
    if (const int code = Injected("Socket"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    const int fd = m_nextFd++;
    m_open.insert(fd);
    return fd;
}

int FakeSys::Bind(int fd, const sockaddr* /*address*/, socklen_t /*length*/)
{
    if (const int code = Injected("Bind"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    return m_open.count(fd) != 0 ? 0 : Fail(EBADF);
}

int FakeSys::SetSockOpt(int fd, int level, int name, const void* value, socklen_t length)
{
    if (const int code = Injected("SetSockOpt"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    if (m_open.count(fd) == 0)
        return Fail(EBADF);
    if (level == SOL_SOCKET && name == SO_BROADCAST && length >= sizeof(int)) {
        int on = 0;
        std::memcpy(&on, value, sizeof on);
        if (on != 0)
            m_broadcastFds.insert(fd);
        else
            m_broadcastFds.erase(fd);
    }
    return 0;
}

ssize_t FakeSys::SendTo(int fd, const void* data, std::size_t length, int /*flags*/, const sockaddr* to,
                        socklen_t toLength)
{
    if (const int code = Injected("SendTo"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    if (m_open.count(fd) == 0)
        return Fail(EBADF);
    if (to == nullptr || toLength < sizeof(sockaddr_in) || to->sa_family != AF_INET)
        return Fail(EINVAL);
    sockaddr_in target{};
    std::memcpy(&target, to, sizeof target);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &target.sin_addr, text, sizeof text);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const bool broadcastEnabled = m_broadcastFds.count(fd) != 0;
    const int error = target.sin_addr.s_addr == htonl(INADDR_BROADCAST) && !broadcastEnabled ? EACCES : 0;
    m_sends.push_back(SentDatagram{m_nowMs, text, ntohs(target.sin_port), broadcastEnabled,
                                   std::vector<std::uint8_t>(bytes, bytes + length), error});
    FakeEvent event;
    event.kind = FakeEvent::Kind::Send;
    event.sendIndex = m_sends.size() - 1;
    Record(std::move(event));
    return error != 0 ? Fail(error) : static_cast<ssize_t>(length);
}

ssize_t FakeSys::Recv(int /*fd*/, void* /*buffer*/, std::size_t /*length*/, int /*flags*/)
{
    if (const int code = Injected("Recv"))
        return Fail(code);
    return Fail(ENOTCONN);
}

int FakeSys::Close(int fd)
{
    if (const int code = Injected("Close"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    m_broadcastFds.erase(fd);
    return m_open.erase(fd) != 0 ? 0 : Fail(EBADF);
}

int FakeSys::LastError()
{
    return t_lastError;
}

bool FakeSys::AdapterAddresses(std::vector<sys::AdapterAddress>* out)
{
    if (adapterListFails)
        return false;
    out->insert(out->end(), adapters.begin(), adapters.end());
    return true;
}

bool FakeSys::StartThread(sys::ThreadRoutine routine, void* arg, std::uint32_t* threadId)
{
    if (const int code = Injected("StartThread")) {
        t_lastError = code;
        return false;
    }
    if (runThreads) {
        try {
            std::thread(routine, arg).detach();
        } catch (const std::system_error&) {
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    *threadId = m_nextThreadId++;
    return true;
}

void FakeSys::Sleep(unsigned milliseconds)
{
    std::string observed = onSleep ? onSleep(milliseconds) : std::string();
    std::lock_guard lock(m_mutex);
    FakeEvent event;
    event.kind = FakeEvent::Kind::Sleep;
    event.sleepMs = milliseconds;
    event.text = std::move(observed);
    Record(std::move(event));
    m_nowMs += milliseconds;
}

int FakeSys::SpawnDetached(const std::vector<std::string>& argv)
{
    std::lock_guard lock(m_mutex);
    FakeEvent event;
    event.kind = FakeEvent::Kind::Spawn;
    event.argv = argv;
    Record(std::move(event));
    return spawnResult;
}

void FakeSys::Log(const char* text)
{
    std::lock_guard lock(m_mutex);
    FakeEvent event;
    event.kind = FakeEvent::Kind::Log;
    event.text = text;
    Record(std::move(event));
}

void FakeSys::Note(std::string text)
{
    std::lock_guard lock(m_mutex);
    FakeEvent event;
    event.kind = FakeEvent::Kind::Note;
    event.text = std::move(text);
    Record(std::move(event));
}

std::uint64_t FakeSys::NowMs() const
{
    std::lock_guard lock(m_mutex);
    return m_nowMs;
}

std::vector<FakeEvent> FakeSys::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<SentDatagram> FakeSys::Sends() const
{
    std::lock_guard lock(m_mutex);
    return m_sends;
}

std::vector<std::string> FakeSys::Logs() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> logs;
    for (const FakeEvent& event : m_events)
        if (event.kind == FakeEvent::Kind::Log)
            logs.push_back(event.text);
    return logs;
}

std::vector<std::vector<std::string>> FakeSys::Spawns() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::vector<std::string>> spawns;
    for (const FakeEvent& event : m_events)
        if (event.kind == FakeEvent::Kind::Spawn)
            spawns.push_back(event.argv);
    return spawns;
}

std::size_t FakeSys::OpenSockets() const
{
    std::lock_guard lock(m_mutex);
    return m_open.size();
}

void FakeSys::ClearRecords()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_sends.clear();
}

}  // namespace orvel::test
