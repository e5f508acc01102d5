// SPDX-License-Identifier: MIT
// A transport can be destroyed at any moment: idle, or while replies,
// announcements and garbage pour into both ports. Each destruction ends
// both receive threads and closes both sockets; nothing calls the sink
// afterwards (ASan sees a late call as a use after free, TSan a race).
// ORVEL_LIFETIME_ROUNDS sets the number of transports of the flooded run.
#include <dirent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "host_network.h"
#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "tests/support/udp_endpoint.h"

namespace orvel::test {
namespace {

using Clock = std::chrono::steady_clock;

// Entries of a /proc folder: the process's descriptors or its threads.
int Entries(const char* folder)
{
    int n = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir))
            n += entry->d_name[0] != '.' ? 1 : 0;
        ::closedir(dir);
    }
    return n;
}

// Counts, and tells when it is called after its transport is gone.
class CountingSink : public ReplySink {
public:
    void OnConfigDatagram(const std::uint8_t*, int) override
    {
        Count();
    }
    void OnAppAnnounce(const std::uint8_t*, int) override
    {
        Count();
    }
    std::uint64_t Calls() const
    {
        return m_calls.load();
    }
    std::atomic<bool> transportGone{false};
    std::atomic<bool> calledLate{false};

private:
    void Count()
    {
        if (transportGone)
            calledLate = true;
        ++m_calls;
    }
    std::atomic<std::uint64_t> m_calls{0};
};

class UdpLifetime : public HostNetwork {
protected:
    // Makes and destroys `rounds` transports, each after a life of 0 to 4 ms;
    // returns how many of them had handed something to their sink.
    int Cycle(int rounds)
    {
        const int descriptors = Entries("/proc/self/fd");
        const int threads = Entries("/proc/self/task");
        int fed = 0;
        for (int i = 0; i < rounds; ++i) {
            auto sink = std::make_unique<CountingSink>();
            std::unique_ptr<UDPs> udps;
            InHost([&] { udps = std::make_unique<UDPs>(sink.get()); });
            EXPECT_NE(udps->m_dwBootThreadId, 0u) << "round " << i;
            EXPECT_NE(udps->m_dwAppThreadId, 0u) << "round " << i;
            std::this_thread::sleep_for(std::chrono::microseconds(1000 * (i % 5)));
            const auto stop = Clock::now();
            udps.reset();
            sink->transportGone = true;
            EXPECT_LT(Clock::now() - stop, std::chrono::seconds(5)) << "round " << i << ": the stop hung";
            fed += sink->Calls() > 0 ? 1 : 0;
            EXPECT_FALSE(sink->calledLate) << "round " << i;
            if (HasFailure())
                break;
        }
        EXPECT_EQ(Entries("/proc/self/fd"), descriptors) << "a socket left open";
        EXPECT_EQ(Entries("/proc/self/task"), threads) << "a thread left running";
        EXPECT_TRUE(sys->Logs().empty()) << "every transport bound both ports afresh";
        return fed;
    }
};

TEST_F(UdpLifetime, IdleTransportsComeAndGo)
{
    EXPECT_EQ(Cycle(50), 0);
}

TEST_F(UdpLifetime, TransportsComeAndGoWhileDatagramsPourIn)
{
    const char* asked = std::getenv("ORVEL_LIFETIME_ROUNDS");
    const int rounds = asked != nullptr ? std::max(1, std::atoi(asked)) : 300;
    // One sender in device: replies and announcements of ten devices, and
    // garbage, to both ports, until the cycling is over (at most 2 minutes).
    std::vector<Bytes> traffic;
    for (std::uint8_t d = 1; d <= 10; ++d) {
        DeviceConfig config;
        config.ip = {10, 77, 1, static_cast<std::uint8_t>(100 + d)};
        const ConfigPacket reply = EncodeConfigReply(config);
        traffic.emplace_back(reply.begin(), reply.end());
        const AppAnnounceMessage message = EncodeAppAnnounce(AppAnnounce{config.ip});
        FrameCodec codec;
        codec.Init();
        std::int32_t length = 0;
        const std::uint8_t* frame = codec.Encode(message.data(), APP_ANNOUNCE_MIN_SIZE, &length);
        traffic.emplace_back(frame, frame + length);
    }
    traffic.push_back({0x01, 0x11, 0x0A, 0x00});
    traffic.push_back(Bytes(300, 0xAB));
    traffic.push_back({});
    UdpEndpoint peer(lab, device, 0);
    ASSERT_TRUE(peer.Ok()) << peer.Error();
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> sent{0};
    std::thread sender([&] {
        const auto end = Clock::now() + std::chrono::minutes(2);
        for (std::size_t k = 0; !done && Clock::now() < end; ++k) {
            const Bytes& bytes = traffic[k % traffic.size()];
            const std::uint16_t port = k % 2 == 0 ? PORT_BOOT_HOST : PORT_APP_HOST;
            if (peer.SendTo(kHostAddress, port, bytes))
                ++sent;
            if (k % 64 == 63)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto start = Clock::now();
    const int fed = Cycle(rounds);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    done = true;
    sender.join();
    std::printf("%d transports made and destroyed in %lld ms while %llu datagrams were sent; %d of them had taken "
                "datagrams\n",
                rounds, static_cast<long long>(took), static_cast<unsigned long long>(sent.load()), fed);
    EXPECT_GT(fed, rounds / 4) << "the transports were destroyed while they received";
}

}  // namespace
}  // namespace orvel::test
