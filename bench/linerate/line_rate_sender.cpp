// SPDX-License-Identifier: MIT
#include "line_rate_sender.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "device_replies.h"
#include "crowd.h"

namespace orvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// One sendmmsg call's worth: large enough that the call's own cost vanishes,
// small enough that a paced burst stays far below a receive buffer.
constexpr int kFullBatch = 64;
// A paced sender sends a batch every 100 µs, so its bursts stay short.
constexpr double kPacedBatchesPerSecond = 10000;

// Converts the port but not the address, so the address must already be in network order and must
// not be a number from NumberOf.
sockaddr_in To(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;  // a dotted-quad value is in network order in memory
    to.sin_port = htons(port);
    return to;
}

}  // namespace

// The addresses of a network less its own and the broadcast address: 254 for /24, 65534 for /16. A
// prefix outside 8 to 30 gives 0.
long HostsOf(int prefix)
{
    return prefix < 8 || prefix > 30 ? 0 : (1L << (32 - prefix)) - 2;
}

bool LineRateSender::Prepare(const CrowdPlan& plan)
{
    if (plan.devices < 1 || plan.devices > HostsOf(plan.prefix))
        return false;
    const std::uint32_t mask = ~0u << (32 - plan.prefix);
    const std::uint32_t network = AddressValue(plan.network) & mask;
    m_datagrams.clear();
    m_both = plan.kinds == CrowdKinds::Both;
    m_datagrams.reserve(static_cast<std::size_t>(plan.devices) * 2);
    for (int i = 0; i < plan.devices; ++i) {
        const Octets address = AddressFromValue(network + 1 + static_cast<std::uint32_t>(i));
        const bool settingsMode = i % 2 == 0;
        const bool reply = plan.kinds == CrowdKinds::Both || plan.kinds == CrowdKinds::Replies ||
                           (plan.kinds == CrowdKinds::Split && settingsMode);
        const bool announce = plan.kinds == CrowdKinds::Both || plan.kinds == CrowdKinds::Announcements ||
                              (plan.kinds == CrowdKinds::Split && !settingsMode);
        if (reply) {
            const ConfigPacket packet = devsim::MakeCrowdConfigReply(address, plan.prefix);
            m_datagrams.push_back({std::vector<std::uint8_t>(packet.begin(), packet.end()), true});
        }
        if (announce)
            m_datagrams.push_back({devsim::MakeAnnounceFrame(address), false});
    }
    return true;
}

SendFigures LineRateSender::Send(int threads, std::uint32_t address, std::uint16_t replyPort,
                                 std::uint16_t announcePort, double ratePerSecond, int timeLimitMs) const
{
    // At least one thread, since the shares and the rate are divided by this number.
    threads = std::clamp(threads, 1, 16);
    // One slot per thread, sized before any starts, so each thread writes its own result without a
    // lock and no slot moves.
    std::vector<SendFigures> shares(static_cast<std::size_t>(threads));
    std::vector<std::thread> senders;
    const std::size_t n = m_datagrams.size();
    // Whole devices per share, so that both of a device's answers go together.
    const std::size_t perDevice =
        n > 0 && m_datagrams.size() > 1 && m_datagrams[0].reply && !m_datagrams[1].reply ? 2 : 1;
    const std::size_t devices = n / perDevice;
    for (int t = 0; t < threads; ++t) {
        // A share begins where the one before it ends. With five devices of two datagrams and two
        // threads, 5 * 1 / 2 * 2 = 4, so the shares are 0 to 3 and 4 to 9.
        const std::size_t first = devices * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads) * perDevice;
        const std::size_t end =
            devices * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads) * perDevice;
        // The loop's values are captured by copy because they change with each turn. The
        // references stay valid since all threads are joined before Send returns. Each thread gets
        // an equal part of the rate, and a rate of 0 stays 0, which means unpaced.
        senders.emplace_back([&, t, first, end] {
            shares[static_cast<std::size_t>(t)] =
                SendShare(first, end, address, replyPort, announcePort, ratePerSecond / threads, timeLimitMs);
        });
    }
    SendFigures figures;
    figures.wanted = static_cast<long>(n);
    for (std::size_t t = 0; t < senders.size(); ++t) {
        // The slot may be read only after its thread has ended.
        senders[t].join();
        figures.sent += shares[t].sent;
        figures.failed += shares[t].failed;
        // The shares run side by side, so the longest one is the elapsed time, not their sum. 1000
        // datagrams in 50 ms then make 20,000 per second.
        figures.elapsedMs = std::max(figures.elapsedMs, shares[t].elapsedMs);
    }
    figures.ratePerSecond = figures.elapsedMs > 0 ? static_cast<double>(figures.sent) * 1000.0 / figures.elapsedMs : 0;
    return figures;
}

SendFigures LineRateSender::SendShare(std::size_t first, std::size_t end, std::uint32_t address,
                                      std::uint16_t replyPort, std::uint16_t announcePort, double ratePerSecond,
                                      int timeLimitMs) const
{
    SendFigures figures;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return figures;
    sockaddr_in replyTo = To(address, replyPort);
    sockaddr_in announceTo = To(address, announcePort);
    // Both vectors have their final size before pointers into them are taken; growing either one
    // later would leave the headers pointing at freed memory.
    std::vector<iovec> iov(end - first);
    std::vector<mmsghdr> messages(end - first);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Datagram& d = m_datagrams[first + i];
        // iovec has no const form because receiving uses it too; sending only reads the bytes.
        iov[i] = {const_cast<std::uint8_t*>(d.bytes.data()), d.bytes.size()};
        msghdr& header = messages[i].msg_hdr;
        header.msg_name = d.reply ? &replyTo : &announceTo;
        header.msg_namelen = sizeof(sockaddr_in);
        header.msg_iov = &iov[i];
        header.msg_iovlen = 1;
    }

    const bool paced = ratePerSecond > 0;
    // At 200,000 per second a batch is 20 datagrams. At 5,000 the quotient truncates to 0 and is
    // raised to 1, and from 640,000 upwards it stays at 64.
    const int batch =
        paced ? std::clamp(static_cast<int>(ratePerSecond / kPacedBatchesPerSecond), 1, kFullBatch) : kFullBatch;
    figures.wanted = static_cast<long>(messages.size());
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeLimitMs);
    std::size_t next = 0;
    while (next < messages.size()) {
        const Clock::time_point now = Clock::now();
        if (now > deadline)
            break;
        if (paced) {
            // Due times count from the start and not from the last batch, so a late batch is
            // caught up instead of lowering the rate. At 10,000 per second, datagram 500 is due
            // after 50 ms.
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(static_cast<double>(next) / ratePerSecond));
            if (now < due) {
                // A sleep can overrun, so it is used only for longer gaps and aims to wake 100 µs
                // early. The rest is spent going round the loop, which also checks the deadline
                // again.
                if (due - now > std::chrono::microseconds(200))
                    std::this_thread::sleep_for(due - now - std::chrono::microseconds(100));
                continue;
            }
        }
        const auto count = static_cast<unsigned>(std::min<std::size_t>(batch, messages.size() - next));
        const int sent = ::sendmmsg(fd, &messages[next], count, 0);
        if (sent > 0) {
            // The kernel may accept fewer than count; the remainder is offered again in the next
            // round.
            next += static_cast<std::size_t>(sent);
            figures.sent += sent;
        } else if (errno == ENOBUFS || errno == EAGAIN || errno == EINTR) {
            std::this_thread::yield();  // the link is busy: what "as fast as it takes them" means
        } else {
            // Any other error concerns the datagram at next. It is counted and passed over, as
            // retrying it could hold up the share until the deadline.
            ++figures.failed;
            ++next;
        }
    }
    figures.elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(fd);
    return figures;
}

}  // namespace orvel::bench
