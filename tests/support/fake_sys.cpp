// SPDX-License-Identifier: MIT
#include "fake_sys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "net/dotted_quad.h"
#include "net/udps.h"

namespace orvel::test {

namespace {

// Answers the system calls of the code under test, either from memory or, with realSockets, by
// passing them on to Sys. A call that can be made to fail asks Injected for a fault; bookkeeping
// is done under m_mutex, which is not recursive, so Injected and the test's hooks run while it is
// free. Delivered datagrams wait in a queue per port until TakeDelivered copies them into the
// slots of a receive, and Observe then counts them. Sends, sleeps, process starts, logs and notes
// go through Record into one timeline stamped with the virtual clock.
thread_local int t_lastError = 0;

std::string Dotted(std::uint32_t address)
{
    char text[16];
    return FormatDottedQuad(text, address);
}

}  // namespace

FakeSys::FakeSys() = default;

FakeSys::~FakeSys()
{
    // A thread that its owner never joined still does not outlive the fake.
    {
        // Marks open virtual sockets as shut so that a thread blocked in TakeDelivered gets 0
        // back. The block frees the lock before the joins, because a woken thread needs it to
        // leave its wait.
        std::lock_guard lock(m_mutex);
        for (const sys::SocketHandle socket : m_open)
            m_shut.insert(socket);
    }
    m_delivered.notify_all();
    for (auto& [handle, thread] : m_threads)
        if (thread.joinable())
            thread.join();
}

// Keeps the code per thread, so a failure on a receive thread does not change what LastError tells
// another one. With realSockets LastError does not read t_lastError, so errno gets the code too.
int FakeSys::FailWith(int code)
{
    t_lastError = code;
    errno = code;
    return -1;
}

void FakeSys::Fail(const std::string& call, int nth, int code)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier fault for the same name and restarts its count at 0.
    m_faults[call] = Fault{nth, code, 0};
}

void FakeSys::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// The inject hook goes first, without the lock, so it may call back into the fake. A call it fails
// is not counted towards a fault set with Fail.
int FakeSys::Injected(std::string_view call)
{
    if (inject)
        if (const int code = inject(call))
            return code;
    std::lock_guard lock(m_mutex);
    const auto fault = m_faults.find(call);
    if (fault == m_faults.end())
        return 0;
    ++fault->second.calls;
    // With nth 2 the first call leaves calls at 1 and passes, the second makes it 2 and fails, and
    // the third passes again.
    return fault->second.nth == 0 || fault->second.calls == fault->second.nth ? fault->second.code : 0;
}

// The caller must hold m_mutex, so that the time stamp and the place in the timeline agree.
void FakeSys::Record(FakeEvent event)
{
    event.atMs = m_nowMs;
    m_events.push_back(std::move(event));
}

FakeSys::Port* FakeSys::PortOf(sys::SocketHandle socket)
{
    if (socket == m_boot.socket.load())
        return &m_boot;
    if (socket == m_app.socket.load())
        return &m_app;
    return nullptr;
}

const FakeSys::Port* FakeSys::PortNumbered(std::uint16_t port) const
{
    return port == PORT_BOOT_HOST ? &m_boot : port == PORT_APP_HOST ? &m_app : nullptr;
}

sys::SocketHandle FakeSys::OpenUdpSocket()
{
    if (const int code = Injected("OpenUdpSocket"))
        return FailWith(code);
    if (realSockets)
        return Sys::OpenUdpSocket();
    std::lock_guard lock(m_mutex);
    // Numbers are not reused within one fake, so a stale handle cannot reach a newer socket.
    const sys::SocketHandle socket = m_nextSocket++;
    m_open.insert(socket);
    return socket;
}

int FakeSys::Bind(sys::SocketHandle socket, const sys::Ipv4Endpoint& local)
{
    if (const int code = Injected("Bind"))
        return FailWith(code);
    int result = 0;
    if (realSockets) {
        result = Sys::Bind(socket, local);
    } else {
        std::lock_guard lock(m_mutex);
        if (m_open.count(socket) == 0)
            return FailWith(EBADF);
        m_boundPorts[socket] = local.port;
    }
    if (result != 0)
        return result;
    // A new receive socket: its thread starts after this, so the counts begin at 0.
    if (Port* p = local.port == PORT_BOOT_HOST ? &m_boot : local.port == PORT_APP_HOST ? &m_app : nullptr) {
        // The counts are cleared before the socket is stored, because PortOf finds the port by
        // that socket: a receive counted on it must not be wiped afterwards.
        p->began = 0;
        p->batches = 0;
        p->returned = 0;
        p->socket = socket;
    }
    std::lock_guard lock(m_mutex);
    binds.push_back(Bound{socket, Dotted(local.address), local.port});
    return 0;
}

int FakeSys::SetOption(sys::SocketHandle socket, sys::SocketOption option, int value)
{
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the fault check, so options also shows the attempts that fail.
        options.push_back(Option{socket, option, value});
    }
    if (const int code = Injected("SetOption"))
        return FailWith(code);
    std::lock_guard lock(m_mutex);
    if (!realSockets && m_open.count(socket) == 0)
        return FailWith(EBADF);
    // Tracked with real sockets as well, since SendTo reports the permission in each SentDatagram.
    if (option == sys::SocketOption::Broadcast) {
        if (value != 0)
            m_broadcast.insert(socket);
        else
            m_broadcast.erase(socket);
    }
    return realSockets ? Sys::SetOption(socket, option, value) : 0;
}

int FakeSys::SendTo(sys::SocketHandle socket, const std::uint8_t* data, std::size_t length, const sys::Ipv4Endpoint& to)
{
    // A send failed by a fault, or on an unknown virtual socket, leaves no record; one refused
    // with EACCES below does.
    if (const int code = Injected("SendTo"))
        return FailWith(code);
    SentDatagram sent;
    {
        std::lock_guard lock(m_mutex);
        if (!realSockets && m_open.count(socket) == 0)
            return FailWith(EBADF);
        const bool broadcastEnabled = m_broadcast.count(socket) != 0;
        const int error = !realSockets && to.address == 0xFFFFFFFFu && !broadcastEnabled ? EACCES : 0;
        sent = SentDatagram{
            m_nowMs, Dotted(to.address), to.port, broadcastEnabled, std::vector<std::uint8_t>(data, data + length),
            error};
        m_sends.push_back(sent);
        FakeEvent event;
        event.kind = FakeEvent::Kind::Send;
        // Taken under the same lock as the push, so the index names this very send even when
        // several threads send.
        event.sendIndex = m_sends.size() - 1;
        Record(std::move(event));
    }
    if (onSend)
        onSend(sent);
    if (realSockets)
        return Sys::SendTo(socket, data, length, to);
    return sent.error != 0 ? FailWith(sent.error) : static_cast<int>(length);
}

void FakeSys::Deliver(std::uint16_t port, std::vector<std::uint8_t> datagram, sys::Ipv4Endpoint from)
{
    {
        std::lock_guard lock(m_mutex);
        // The queue belongs to the port, not to a socket, so datagrams delivered before the bind
        // wait for the socket that binds later.
        m_incoming[port].push_back(Incoming{std::move(datagram), from});
    }
    // Threads on different sockets share this one condition, so all wake and each looks at its own
    // queue.
    m_delivered.notify_all();
}

void FakeSys::RunThread(std::size_t index)
{
    Thread thread;
    {
        std::lock_guard lock(m_mutex);
        // Copied out, because the routine may start further threads, which takes the lock and can
        // move the elements of threads. An index out of range throws std::out_of_range.
        thread = threads.at(index);
    }
    thread.routine(thread.arg);
}

int FakeSys::TakeDelivered(sys::SocketHandle socket, sys::Datagram* slots, int count, bool wait)
{
    std::unique_lock lock(m_mutex);
    // Looks everything up anew after each wake, which may have been spurious or meant for another
    // socket.
    for (;;) {
        // Checked before the queue: a shut socket returns 0 even with datagrams still queued.
        if (m_shut.count(socket) != 0)
            return 0;
        const auto bound = m_boundPorts.find(socket);
        std::deque<Incoming>* queue = bound != m_boundPorts.end() ? &m_incoming[bound->second] : nullptr;
        if (queue != nullptr && !queue->empty()) {
            int filled = 0;
            // With 6 datagrams queued and 4 slots this call returns 4 and the next one 2.
            for (; filled < count && !queue->empty(); ++filled) {
                const Incoming datagram = std::move(queue->front());
                queue->pop_front();
                // Like the kernel: the slot takes what fits, the length tells the whole.
                sys::Datagram& slot = slots[filled];
                // With a capacity of 4 and a datagram of 10 bytes, 4 are copied and length becomes
                // 10, so length alone does not bound what may be read.
                const std::size_t copied = std::min(slot.capacity, datagram.bytes.size());
                if (copied > 0)
                    std::memcpy(slot.data, datagram.bytes.data(), copied);
                slot.length = datagram.bytes.size();
                slot.from = datagram.from;
            }
            return filled;
        }
        if (!wait)
            return 0;
        // A routine the test runs on its own thread must come to an end;
        // a real thread waits for what a scripted device sends.
        if (!runThreads)
            return FailWith(ENOTCONN);
        // Releases the lock while it waits, which lets Deliver and ShutdownReceive in.
        m_delivered.wait(lock);
    }
}

void FakeSys::Observe(Port* port, const sys::Datagram* slots, int n)
{
    if (port == nullptr || n <= 0)
        return;
    // The observer is called before returned rises, so whoever reads a count of k knows the kth
    // datagram was already shown to it.
    if (DatagramObserver* observer = m_observer.load())
        for (int i = 0; i < n; ++i)
            observer->OnReceived(port == &m_boot ? PORT_BOOT_HOST : PORT_APP_HOST, slots[i].data, slots[i].length);
    port->returned += static_cast<std::uint64_t>(n);
    ++port->batches;
}

int FakeSys::ReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count)
{
    // Over real sockets a flood makes millions of calls: only counted then.
    if (!realSockets) {
        std::lock_guard lock(m_mutex);
        receiveSockets.push_back(socket);
    }
    // Counted before the call can block, so a thread that waits inside already shows as begun.
    Port* port = PortOf(socket);
    if (port != nullptr)
        ++port->began;
    if (const int code = Injected("ReceiveBatch"))
        return FailWith(code);
    const int n = realSockets ? Sys::ReceiveBatch(socket, slots, count) : TakeDelivered(socket, slots, count, true);
    Observe(port, slots, n);
    return n;
}

int FakeSys::TryReceiveBatch(sys::SocketHandle socket, sys::Datagram* slots, int count)
{
    if (const int code = Injected("TryReceiveBatch"))
        return FailWith(code);
    // Counted as begun at once, as a batch that blocks would be: whoever
    // sees it begun may take every datagram returned before as done.
    Port* port = PortOf(socket);
    if (port != nullptr)
        ++port->began;
    // With began and batches both at 5, a look raises began to 6. If it is empty, began goes back
    // to 5; if not, Observe brings batches to 6.
    const int n = realSockets ? Sys::TryReceiveBatch(socket, slots, count) : TakeDelivered(socket, slots, count, false);
    // An empty look is no batch: the thread is not blocked yet.
    if (port != nullptr && n <= 0)
        --port->began;
    Observe(port, slots, n);
    return n;
}

int FakeSys::ShutdownReceive(sys::SocketHandle socket)
{
    if (const int code = Injected("ShutdownReceive"))
        return FailWith(code);
    if (realSockets)
        return Sys::ShutdownReceive(socket);
    {
        std::lock_guard lock(m_mutex);
        if (m_open.count(socket) == 0)
            return FailWith(EBADF);
        m_shut.insert(socket);
    }
    m_delivered.notify_all();
    return 0;
}

void FakeSys::SetReceiveDrops(std::uint16_t port, std::uint64_t count)
{
    std::lock_guard lock(m_mutex);
    m_drops[port] = count;
}

void FakeSys::SetReceiveDropsUnknown()
{
    std::lock_guard lock(m_mutex);
    m_dropsUnknown = true;
}

int FakeSys::ReceiveDrops(sys::SocketHandle socket, std::uint64_t* count)
{
    if (const int code = Injected("ReceiveDrops"))
        return FailWith(code);
    if (realSockets)
        return Sys::ReceiveDrops(socket, count);
    std::lock_guard lock(m_mutex);
    const auto bound = m_boundPorts.find(socket);
    if (m_dropsUnknown || bound == m_boundPorts.end())
        return FailWith(m_dropsUnknown ? EOPNOTSUPP : EBADF);
    const auto drops = m_drops.find(bound->second);
    *count = drops != m_drops.end() ? drops->second : 0;
    return 0;
}

int FakeSys::ReceiveBufferSize(sys::SocketHandle socket, int* bytes)
{
    if (realSockets)
        return Sys::ReceiveBufferSize(socket, bytes);
    std::lock_guard lock(m_mutex);
    if (m_open.count(socket) == 0)
        return FailWith(EBADF);
    *bytes = receiveBufferCap;
    for (const Option& option : options)
        if (option.socket == socket && option.option == sys::SocketOption::ReceiveBuffer)
            *bytes = std::min(option.value, receiveBufferCap);
    return 0;
}

int FakeSys::Close(sys::SocketHandle socket)
{
    if (const int code = Injected("Close"))
        return FailWith(code);
    std::lock_guard lock(m_mutex);
    // The OS may hand out the same number again, and a new socket must not inherit the permission.
    m_broadcast.erase(socket);
    if (realSockets)
        return Sys::Close(socket);
    m_shut.erase(socket);
    // The port's queue is left alone, so a socket bound to the port later takes what is still in
    // it.
    m_boundPorts.erase(socket);
    return m_open.erase(socket) != 0 ? 0 : FailWith(EBADF);
}

int FakeSys::LastError()
{
    return realSockets ? Sys::LastError() : t_lastError;
}

bool FakeSys::AdapterAddresses(std::vector<sys::AdapterAddress>* out)
{
    if (realSockets)
        return Sys::AdapterAddresses(out);
    if (adapterListFails)
        return false;
    out->insert(out->end(), adapters.begin(), adapters.end());
    return true;
}

bool FakeSys::StartThread(sys::ThreadRoutine routine, void* arg, sys::ThreadHandle* handle, std::uint32_t* threadId)
{
    if (const int code = Injected("StartThread")) {
        FailWith(code);
        return false;
    }
    // Spans the start and the bookkeeping: if the new thread calls something that needs the lock,
    // it waits until the routine is listed.
    std::lock_guard lock(m_mutex);
    const std::uint32_t id = m_nextThreadId++;
    if (realSockets || runThreads) {
        try {
            m_threads.emplace(id, std::thread(routine, arg));
        } catch (const std::system_error&) {
            return false;
        }
    }
    // With neither realSockets nor runThreads nothing is running yet; the entry is what RunThread
    // later runs.
    threads.push_back(Thread{routine, arg});
    *handle = id;
    *threadId = id;
    return true;
}

// The thread is moved out so that the join happens without the lock, which the thread may need to
// finish. A handle with no thread behind it, recorded only or already joined, returns at once.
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
    // Runs before the lock is taken, so the hook may call Note or Deliver.
    std::string observed = onSleep ? onSleep(milliseconds) : std::string();
    {
        std::lock_guard lock(m_mutex);
        FakeEvent event;
        event.kind = FakeEvent::Kind::Sleep;
        event.sleepMs = milliseconds;
        event.text = std::move(observed);
        Record(std::move(event));
        // Moves after the event is stamped: a sleep of 50 at time 100 is recorded at 100 and
        // leaves the clock at 150.
        m_nowMs += milliseconds;
        m_sleptMs += milliseconds;
    }
    if (realTime)
        Sys::Sleep(milliseconds);
}

int FakeSys::SpawnDetached(const std::vector<std::string>& argv)
{
    // Returns the error code itself, not -1 as the socket calls do, and records nothing.
    if (const int code = Injected("SpawnDetached"))
        return code;
    {
        std::lock_guard lock(m_mutex);
        FakeEvent event;
        event.kind = FakeEvent::Kind::Spawn;
        event.argv = argv;
        Record(std::move(event));
    }
    return realSpawn ? Sys::SpawnDetached(argv) : spawnResult;
}

void FakeSys::Log(const char* text)
{
    {
        std::lock_guard lock(m_mutex);
        FakeEvent event;
        event.kind = FakeEvent::Kind::Log;
        event.text = text;
        Record(std::move(event));
    }
    // With real sockets the lines are the program's own: they are shown too.
    if (realSockets)
        Sys::Log(text);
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

std::uint64_t FakeSys::SleptMs() const
{
    std::lock_guard lock(m_mutex);
    return m_sleptMs;
}

// Returns a copy, so the test can go through it while other threads go on recording.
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
    // The clock m_nowMs is kept, so later events do not jump back in time.
    m_sleptMs = 0;
}

std::uint64_t FakeSys::Began(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->began.load();
}

std::uint64_t FakeSys::Batches(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->batches.load();
}

std::uint64_t FakeSys::Returned(std::uint16_t port) const
{
    const Port* p = PortNumbered(port);
    return p == nullptr ? 0 : p->returned.load();
}

// Polls about once per millisecond of real time, as the virtual clock may stand still. The
// condition is tested before the deadline, so a timeout of 0 can still succeed. A port other than
// the two receive ports has 0 for each count and runs into the timeout.
bool FakeSys::WaitDone(std::uint16_t port, std::uint64_t k, int timeoutMs) const
{
    // Read in this order: what the datagrams counted came from batches that
    // ended before the one now begun.
    const auto done = [&] {
        const std::uint64_t returned = Returned(port);
        const std::uint64_t began = Began(port);
        return returned >= k && began == Batches(port) + 1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace orvel::test
