// SPDX-License-Identifier: MIT
#include "socket_loop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "crowd.h"
#include "device_engine.h"
#include "device_replies.h"
#include "interface_addresser.h"
#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/ports.h"
#include "state_dump.h"
#include "traffic_log.h"
#include "device_port.h"

namespace orvel::devsim {
namespace {

constexpr int RECEIVE_BUFFER_SIZE = 2048;
constexpr int DRAIN_PER_WAKE = 64;
constexpr int QUIET_DUMP_MS = 100;  // a quiet spell after which a deferred dump is written

// A steady clock, so setting the system time doesn't shift deadlines. Times passed to the engine
// must come from here, since Run subtracts this clock from its deadlines.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Simulator {
public:
    Simulator(const Options& options, DevicePort boot, DevicePort app, int signalFd)
        : m_options(options), m_engine(options.devices, options.timing, options.crowd.count), m_boot(std::move(boot)),
          m_app(std::move(app)), m_signalFd(signalFd), m_addresser(options.iface)
    {
    }

    bool Start();
    void Run();

private:
    void Drain(const DevicePort& endpoint, Channel channel);
    void Handle(const DevicePort& endpoint, Channel channel, const ReceivedDatagram& datagram,
                const std::uint8_t* data);
    void Move(const Outcome& outcome);
    void Answer(const Outcome& outcome, const DevicePort& endpoint);
    void SendCrowd(const CrowdBurst& burst, const DevicePort& endpoint);
    void DumpState();

    const Options& m_options;
    DeviceEngine m_engine;
    DevicePort m_boot;
    DevicePort m_app;
    int m_signalFd;
    InterfaceAddresser m_addresser;
    TrafficLog m_log;
    std::vector<Octets> m_crowd;
    bool m_dumpDue = false;  // a change not dumped yet
    // Shared by both ports and overwritten by the next receive, so a datagram must be fully
    // handled before another is read.
    std::uint8_t m_buffer[RECEIVE_BUFFER_SIZE] = {};
};

// Opens the log first because the later steps report through it. Only a log that can't be opened
// stops the start; a failed promote_secondaries is just noted.
bool Simulator::Start()
{
    if (!m_log.Open(m_options.logPath)) {
        std::fprintf(stderr, "orvel_devsim: can't open log %s: %s\n", m_options.logPath.c_str(), std::strerror(errno));
        return false;
    }
    if (!m_options.iface.empty() && !m_addresser.KeepSecondaries())
        m_log.Note("can't set promote_secondaries on " + m_options.iface + "; moving a primary may drop aliases");
    if (m_options.crowd.count > 0)
        m_crowd = CrowdAddresses(m_options.crowd.base, m_options.crowd.count).value_or(std::vector<Octets>{});
    std::string devices;
    for (const SimDevice& device : m_engine.Devices())
        devices += " " + FormatIpv4(device.net.ip) + "(" + ModeName(device.mode) + ")";
    m_log.Note("started pid=" + std::to_string(::getpid()) + " devices:" + devices +
               " crowd=" + std::to_string(m_options.crowd.count));
    // Gives readers of the state file the initial state before any datagram is handled.
    DumpState();
    return true;
}

void Simulator::Run()
{
    for (;;) {
        const std::optional<std::int64_t> deadline = m_engine.NextDeadline();
        int timeout = -1;
        if (deadline)
            timeout = static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs()));
        if (m_dumpDue && (timeout < 0 || timeout > QUIET_DUMP_MS))
            timeout = QUIET_DUMP_MS;
        pollfd fds[3] = {{m_signalFd, POLLIN, 0}, {m_boot.Fd(), POLLIN, 0}, {m_app.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0 && m_dumpDue)
            DumpState();
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            const ssize_t n = ::read(m_signalFd, &info, sizeof info);
            m_log.Note("stopping on signal " + std::to_string(n == sizeof info ? static_cast<int>(info.ssi_signo) : 0));
            break;
        }
        if (fds[1].revents & POLLIN)
            Drain(m_boot, Channel::Boot);
        if (fds[2].revents & POLLIN)
            Drain(m_app, Channel::App);
        const Outcome due = m_engine.Tick(NowMs());
        if (due.stateChanged) {
            m_log.Note(due.meaning);
            DumpState();
        }
    }
    DumpState();
}

void Simulator::Drain(const DevicePort& endpoint, Channel channel)
{
    ReceivedDatagram datagram;
    for (int i = 0; i < DRAIN_PER_WAKE && endpoint.Receive(m_buffer, RECEIVE_BUFFER_SIZE, &datagram); ++i)
        Handle(endpoint, channel, datagram, m_buffer);
}

void Simulator::Handle(const DevicePort& endpoint, Channel channel, const ReceivedDatagram& datagram,
                       const std::uint8_t* data)
{
    const Incoming incoming{channel, datagram.source, datagram.sourcePort, datagram.destination,
                            data,    datagram.length, datagram.truncated};
    const Outcome outcome = m_engine.Receive(incoming, NowMs());
    m_log.Datagram(LogEntry{false, datagram.source, datagram.sourcePort, datagram.destination, endpoint.Port(), data,
                            datagram.length, outcome.meaning});
    Move(outcome);
    // Dumped before the replies go out: whoever has a reply in hand can
    // read the state that produced it. A sweep through a crowd by address
    // changes its counters only, once a datagram: dumped when it goes quiet.
    const bool countersOnly =
        outcome.crowd && m_options.crowd.byAddress && outcome.moves.empty() && outcome.replies.empty();
    if (outcome.stateChanged && countersOnly)
        m_dumpDue = true;
    else if (outcome.stateChanged)
        DumpState();
    Answer(outcome, endpoint);
}

void Simulator::Move(const Outcome& outcome)
{
    for (const AddressMove& move : outcome.moves) {
        // Without an interface the move stays inside the engine and no command is run.
        if (m_options.iface.empty())
            continue;
        std::string report;
        const bool ok = m_addresser.Apply(move, &report);
        m_log.Note(std::string(ok ? "moved: " : "move FAILED: ") + report);
    }
}

void Simulator::Answer(const Outcome& outcome, const DevicePort& endpoint)
{
    for (const Outgoing& reply : outcome.replies) {
        // A reply without a destination address is neither sent nor logged.
        if (reply.to == Octets{})
            continue;
        const int error =
            endpoint.Send(reply.from, reply.to, reply.port, reply.bytes.data(), static_cast<int>(reply.bytes.size()));
        std::string meaning = reply.meaning;
        // A failed send is added to the log line, and the remaining replies still go out.
        if (error != 0)
            meaning += "; send failed: " + std::string(std::strerror(error));
        m_log.Datagram(LogEntry{true, reply.to, reply.port, reply.from, endpoint.Port(), reply.bytes.data(),
                                static_cast<int>(reply.bytes.size()), meaning});
    }
    if (outcome.crowd)
        SendCrowd(*outcome.crowd, endpoint);
}

void Simulator::SendCrowd(const CrowdBurst& burst, const DevicePort& endpoint)
{
    // Built up front so the sends run back to back.
    const std::vector<std::size_t> answerers =
        CrowdAnswerers(m_crowd, m_options.crowd, burst.destination, burst.channel == Channel::Boot);
    if (answerers.empty())
        return;
    std::vector<std::vector<std::uint8_t>> datagrams;
    datagrams.reserve(answerers.size());
    for (const std::size_t member : answerers) {
        const Octets& address = m_crowd[member];
        if (burst.channel == Channel::Boot) {
            const ConfigPacket reply = MakeCrowdConfigReply(address, m_options.crowd.prefix);
            datagrams.emplace_back(reply.begin(), reply.end());
        } else {
            datagrams.push_back(MakeAnnounceFrame(address));
        }
    }
    std::vector<BatchItem> items;
    items.reserve(datagrams.size());
    for (const std::vector<std::uint8_t>& bytes : datagrams)
        items.push_back(BatchItem{burst.to, burst.port, bytes.data(), static_cast<int>(bytes.size())});
    const std::int64_t start = NowMs();
    const int sent = endpoint.SendBatch(items);
    m_log.Note("crowd sent " + std::to_string(sent) + " of " + std::to_string(items.size()) +
               (burst.channel == Channel::Boot ? " configuration replies" : " announcements") + " to " +
               FormatIpv4(burst.to) + ":" + std::to_string(burst.port) + " in " + std::to_string(NowMs() - start) +
               " ms");
}

void Simulator::DumpState()
{
    m_dumpDue = false;
    if (!m_options.statePath.empty() && !WriteStateFile(m_options.statePath, RenderState(m_engine, ::getpid())))
        m_log.Note("can't write the state file " + m_options.statePath);
}

}  // namespace

int RunSimulator(const Options& options)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Has to precede the wait on the signalfd: an unblocked SIGTERM or SIGINT would get its normal
    // handling and end the process without the final dump.
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    const int signalFd = ::signalfd(-1, &stops, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("orvel_devsim: signalfd");
        return 1;
    }
    int error = 0;
    std::optional<DevicePort> boot = DevicePort::Bind(PORT_BOOT_DEVICE, &error);
    if (!boot) {
        std::fprintf(stderr, "orvel_devsim: can't bind UDP %u: %s\n", PORT_BOOT_DEVICE, std::strerror(error));
        return 1;
    }
    std::optional<DevicePort> app = DevicePort::Bind(PORT_APP_DEVICE, &error);
    if (!app) {
        std::fprintf(stderr, "orvel_devsim: can't bind UDP %u: %s\n", PORT_APP_DEVICE, std::strerror(error));
        return 1;
    }
    // Takes over both ports, while the signalfd stays with this function, which closes it after
    // Run.
    Simulator simulator(options, std::move(*boot), std::move(*app), signalFd);
    if (!simulator.Start())
        return 1;
    simulator.Run();
    ::close(signalFd);
    return 0;
}

}  // namespace orvel::devsim
