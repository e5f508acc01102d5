// SPDX-License-Identifier: MIT
// A crowd larger than a capped receive buffer answers the search while the
// receive threads are held off their sockets, as a busy workstation's
// scheduler holds them: the first round drops answers, and the search asks
// again until every device is listed, saying so in the log.
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/udps.h"
#include "protocol/ports.h"
#include "window_lab.h"

namespace orvel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCrowd = 300;               // devices in each channel, each in one mode
constexpr int kHeldAtMost = 5000;         // ms a receive thread is held, whatever happens
constexpr int kCappedBuffer = 1;          // the system's least: a few datagrams
constexpr int kRestoredBuffer = 8 << 20;  // what the transport asks for
constexpr auto kAnswerFor = std::chrono::seconds(15);

Quad Member(int i, bool isApp)
{
    return {10, static_cast<std::uint8_t>(isApp ? 81 : 80), static_cast<std::uint8_t>(i / 250),
            static_cast<std::uint8_t>(i % 250 + 1)};
}

class SearchRoundsLab : public WindowLab {
protected:
    // Answers every request on port with the crowd of its channel, back to
    // back, until the test ends; counts the bursts it sent.
    void Answer(UdpEndpoint& endpoint, bool isApp)
    {
        const auto until = Clock::now() + kAnswerFor;
        while (!m_stop.load() && Clock::now() < until) {
            if (!endpoint.Receive(50))
                continue;
            for (int i = 0; i < kCrowd; ++i)
                endpoint.SendTo(kHost, isApp ? PORT_APP_HOST : PORT_BOOT_HOST,
                                isApp ? Announcement(Member(i, isApp)) : Reply(Member(i, isApp)));
            if (++m_bursts == 2)
                Release();
        }
    }

    // Once both channels' first bursts are out: the buffers as the transport
    // asked, and the receive threads back at work.
    void Release()
    {
        for (const sys::SocketHandle socket : {Transport()->m_sockBoot.handle(), Transport()->m_sockApp.handle()})
            ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &kRestoredBuffer, sizeof kRestoredBuffer);
        m_held.store(false);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<int> m_bursts{0};
};

TEST_F(SearchRoundsLab, AnswersDroppedInTheFirstRoundAreListedAfterTheNext)
{
    StartWindow();
    ASSERT_NE(Transport(), nullptr);
    for (const sys::SocketHandle socket : {Transport()->m_sockBoot.handle(), Transport()->m_sockApp.handle()})
        ASSERT_EQ(::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &kCappedBuffer, sizeof kCappedBuffer),
                  0);
    UdpEndpoint queries(lab, device, PORT_BOOT_DEVICE);
    UdpEndpoint discoveries(lab, device, PORT_APP_DEVICE);
    ASSERT_TRUE(queries.Ok()) << queries.Error();
    ASSERT_TRUE(discoveries.Ok()) << discoveries.Error();

    // The first send of the search holds every receive from then on until
    // the first bursts are out, so they meet a full buffer.
    Os().inject = [this](std::string_view call) {
        if (call == "SendTo" && m_bursts.load() == 0)
            m_held.store(true);
        if (call == "ReceiveBatch" || call == "TryReceiveBatch") {
            const auto until = Clock::now() + std::chrono::milliseconds(kHeldAtMost);
            while (m_held.load() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    };
    std::thread replies([&] { Answer(queries, false); });
    std::thread announcements([&] { Answer(discoveries, true); });
    UdpCounters before;
    ASSERT_TRUE(lab.ReadUdpCounters(host, &before));
    Os().ClearRecords();

    Window().OnSearch();

    UdpCounters after;
    const bool counted = lab.ReadUdpCounters(host, &after);
    m_stop.store(true);
    replies.join();
    announcements.join();
    Os().inject = nullptr;
    ASSERT_TRUE(counted);

    // Round 1 lost what the kernel counted; those devices answer round 2,
    // and round 3, with nothing lost and nobody new, ends the search.
    const std::uint64_t dropped = after.rcvbufErrors - before.rcvbufErrors;
    ASSERT_GT(dropped, 0u) << "the crowd outgrew the capped buffer";
    ASSERT_LT(dropped, static_cast<std::uint64_t>(2 * kCrowd)) << "the first datagrams were taken before the hold";
    const std::string n = std::to_string(dropped);
    EXPECT_EQ(Os().Logs(), (std::vector<std::string>{
                               "Search round 1: the system dropped " + n + " answers; asking again (round 2 of 4)\n",
                               "Search round 2: " + n + " more devices answered; asking again (round 3 of 4)\n"}));
    EXPECT_EQ(Os().SleptMs(), 3000u) << "three rounds of ten steps";
    EXPECT_EQ(Window().m_progress.GetPos(), 0);

    Render();
    std::vector<std::string> expected;
    for (int i = 0; i < kCrowd; ++i) {
        expected.push_back(SettingsLine(Member(i, false)));
        expected.push_back(ApplicationLine(Member(i, true)));
    }
    std::vector<std::string> lines = Lines();
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << "every device once, however many rounds heard it";
}

}  // namespace
}  // namespace orvel::test
