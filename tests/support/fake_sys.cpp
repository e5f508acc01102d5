// SPDX-License-Identifier: MIT
#include "fake_sys.h"

#include <cerrno>
#include <cstdio>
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

FakeSys::~FakeSys()
{
    // A test that never destroyed its transport still leaves no thread behind.
    for (auto& [handle, thread] : m_threads)
        if (thread.joinable())
            thread.join();
}

sys::SocketHandle FakeSys::OpenUdpSocket()
{
    if (const int code = Injected("OpenUdpSocket"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    const sys::SocketHandle socket = m_nextSocket++;
    m_open.insert(socket);
    return socket;
}

int FakeSys::Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& /*local*/)
{
    if (const int code = Injected("Bind"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    return m_open.count(socket) != 0 ? 0 : Fail(EBADF);
}

int FakeSys::SetOption(sys::SocketHandle socket, sys::SocketOption option, int value)
{
    if (const int code = Injected("SetOption"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    if (m_open.count(socket) == 0)
        return Fail(EBADF);
    if (option == sys::SocketOption::Broadcast) {
        if (value != 0)
            m_broadcast.insert(socket);
        else
            m_broadcast.erase(socket);
    }
    return 0;
}

int FakeSys::SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length, const sys::Ipv4Endpoint& to)
{
    if (const int code = Injected("SendTo"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    if (m_open.count(socket) == 0)
        return Fail(EBADF);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", to.address & 0xFFu, (to.address >> 8) & 0xFFu,
                  (to.address >> 16) & 0xFFu, to.address >> 24);
    const bool broadcastEnabled = m_broadcast.count(socket) != 0;
    const int error = to.address == 0xFFFFFFFFu && !broadcastEnabled ? EACCES : 0;
    m_sends.push_back(
        SentDatagram{m_nowMs, text, to.port, broadcastEnabled, std::vector<std::uint8_t>(data, data + length), error});
    FakeEvent event;
    event.kind = FakeEvent::Kind::Send;
    event.sendIndex = m_sends.size() - 1;
    Record(std::move(event));
    return error != 0 ? Fail(error) : static_cast<int>(length);
}

int FakeSys::ReceiveBatch(sys::SocketHandle socket, sys::Datagram* /*slots*/, int /*count*/)
{
    if (const int code = Injected("ReceiveBatch"))
        return Fail(code);
    return IsShut(socket) ? 0 : Fail(ENOTCONN);
}

int FakeSys::ShutdownReceive(sys::SocketHandle socket)
{
    if (const int code = Injected("ShutdownReceive"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    if (m_open.count(socket) == 0)
        return Fail(EBADF);
    m_shut.insert(socket);
    return 0;
}

bool FakeSys::IsShut(sys::SocketHandle socket) const
{
    std::lock_guard lock(m_mutex);
    return m_shut.count(socket) != 0;
}

int FakeSys::Close(sys::SocketHandle socket)
{
    if (const int code = Injected("Close"))
        return Fail(code);
    std::lock_guard lock(m_mutex);
    m_broadcast.erase(socket);
    m_shut.erase(socket);
    return m_open.erase(socket) != 0 ? 0 : Fail(EBADF);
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

bool FakeSys::StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle, std::uint32_t* threadId)
{
    if (const int code = Injected("StartThread")) {
        t_lastError = code;
        return false;
    }
    std::lock_guard lock(m_mutex);
    const std::uint32_t id = m_nextThreadId++;
    if (runThreads) {
        try {
            m_threads.emplace(id, std::thread(routine, arg));
        } catch (const std::system_error&) {
            return false;
        }
    }
    *handle = id;
    *threadId = id;
    return true;
}

void FakeSys::JoinThread(sys::ThreadHandle handle)
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_threads.find(handle);
        if (found == m_threads.end())
            return;
        thread = std::move(found->second);
        m_threads.erase(found);
    }
    if (thread.joinable())
        thread.join();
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
