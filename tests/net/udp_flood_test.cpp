// SPDX-License-Identifier: MIT
// A search may bring thousands of replies at once. Spread over a second,
// 10,000 replies fit the default receive buffer; ten bursts of 1,000
// overflow it (10-25 % were lost) and need the transport's larger buffer.
// ORVEL_FLOOD_TICKS sets the number of bursts for measuring (1: all at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <thread>

#include "host_network.h"
#include "protocol/config_packet.h"
#include "tests/support/udp_endpoint.h"

namespace orvel::test {
namespace {

constexpr int kReplies = 10000;

// The kernel's cap on a receive buffer asked for without privilege; 0 unread.
long ReadRmemMax()
{
    long value = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> value;
    return value;
}

// Counts only: the window's sink queues and returns, so must this one.
class CountingSink : public ReplySink {
public:
    void OnConfigDatagram(const std::uint8_t*, int length) override
    {
        if (length == CONFIG_PACKET_SIZE && ++m_count == kReplies) {
            std::lock_guard lock(m_mutex);
            m_done.notify_all();
        }
    }
    void OnAppAnnounce(const std::uint8_t*, int) override {}
    bool WaitAll(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_done.wait_for(lock, timeout, [&] { return m_count.load() >= kReplies; });
    }
    int Count() const
    {
        return m_count.load();
    }

private:
    std::atomic<int> m_count{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

class UdpFlood : public HostNetwork {
protected:
    // Sends kReplies replies to the host in `ticks` even steps over about a
    // second (one step: all at once) and says how many the sink got.
    void Flood(int ticks, int neededBufferBytes = 0)
    {
        CountingSink* sink = KeepSink(std::make_unique<CountingSink>());
        const UDPs* udps = MakeTransport(sink);
        int bufferBytes = 0;
        socklen_t size = sizeof bufferBytes;
        ASSERT_EQ(::getsockopt(static_cast<int>(udps->m_sockBoot.handle()), SOL_SOCKET, SO_RCVBUF, &bufferBytes, &size),
                  0);
        if (bufferBytes < neededBufferBytes) {
            // A skip only where the kernel's cap is the reason: the transport
            // asked for enough and got all rmem_max allows (doubled).
            int asked = 0;
            for (const FakeSys::Option& option : os.options)
                if (option.socket == udps->m_sockBoot.handle() && option.option == sys::SocketOption::ReceiveBuffer)
                    asked = std::max(asked, option.value);
            const long rmemMax = ReadRmemMax();
            ASSERT_GE(2L * asked, neededBufferBytes) << "the transport asked for a receive buffer of " << asked
                                                     << " bytes; " << neededBufferBytes << " are needed";
            ASSERT_GT(rmemMax, 0) << "net.core.rmem_max is unreadable";
            ASSERT_LT(2 * rmemMax, neededBufferBytes)
                << "the receive buffer is " << bufferBytes << " bytes though the transport asked for " << asked
                << " and net.core.rmem_max (" << rmemMax << ") allows " << 2 * rmemMax << ": the request did not take";
            ASSERT_EQ(bufferBytes, 2 * rmemMax) << "the receive buffer is " << bufferBytes
                                                << " bytes, less than net.core.rmem_max (" << rmemMax << ") allows";
            GTEST_SKIP() << "net.core.rmem_max is " << rmemMax << ": the receive buffer gets " << bufferBytes
                         << " bytes of the " << neededBufferBytes << " needed (sysctl -w net.core.rmem_max=1048576)";
        }
        UdpEndpoint peer(lab, device, 0);
        ASSERT_TRUE(peer.Ok()) << peer.Error();
        ConfigPacket reply = MakeConfigRequest(OP_GET_CONFIG);
        const Bytes bytes(reply.begin(), reply.end());

        const auto start = std::chrono::steady_clock::now();
        const auto step = std::chrono::microseconds(1000000 / ticks);
        int sent = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            std::this_thread::sleep_until(start + tick * step);
            const int until = kReplies * (tick + 1) / ticks;
            for (; sent < until; ++sent)
                ASSERT_TRUE(peer.SendTo(kHostAddress, PORT_BOOT_HOST, bytes));
        }
        const auto sendTime = std::chrono::steady_clock::now() - start;
        const bool all = sink->WaitAll(std::chrono::seconds(3));
        UdpCounters counters;
        ASSERT_TRUE(lab.ReadUdpCounters(host, &counters)) << lab.Error();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sendTime).count();
        std::printf("%d replies in %d steps over %lld ms: %d received, %llu dropped for a full buffer of %d bytes\n",
                    kReplies, ticks, static_cast<long long>(ms), sink->Count(),
                    static_cast<unsigned long long>(counters.rcvbufErrors), bufferBytes);
        EXPECT_TRUE(all) << sink->Count() << " of " << kReplies << " received";
        EXPECT_EQ(counters.rcvbufErrors, 0u);
    }
};

TEST_F(UdpFlood, TenThousandRepliesSpreadOverASecondAreAllTaken)
{
    const char* ticks = std::getenv("ORVEL_FLOOD_TICKS");
    Flood(ticks != nullptr ? std::max(1, std::atoi(ticks)) : 100);
}

TEST_F(UdpFlood, TenBurstsOfAThousandRepliesAreAllTaken)
{
    // The kernel doubles the 1 MiB asked for, unless rmem_max is lower.
    Flood(10, 2 << 20);
}

}  // namespace
}  // namespace orvel::test
