// SPDX-License-Identifier: MIT
// The hand-over queue with the receive threads and the window's thread
// running at once: the merged order is the stamps' order, and a rest never
// misses an arrival that found its wake-up pending, at a chunk's start too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "protocol/app_messages.h"
#include "protocol/config_packet.h"
#include "ui/render_queue.h"

namespace orvel {
namespace {

using Clock = std::chrono::steady_clock;

// Spins (yielding) until done() holds or the time is up; whether it held.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(RenderQueueThreads, TakingOneArrivalAtATimeHandsThemOutInStampOrder)
{
    // Each thread pushes as soon as the window's thread has taken all that
    // was pushed, so both push at once and the window's thread looks while
    // one of them is between its stamp and its push.
    constexpr std::uint64_t kPerThread = 100000;
    RenderQueue queue;
    queue.Open();
    std::atomic<std::uint64_t> pushed{0};
    std::atomic<std::uint64_t> taken{0};
    std::atomic<bool> stalled{false};
    const auto producer = [&](bool announcements) {
        const AppAnnounceMessage announce = EncodeAppAnnounce(AppAnnounce{Octets{10, 0, 0, 1}});
        DeviceConfig config;
        config.modeFlag = 1;
        config.ip = Octets{10, 0, 0, 2};
        const ConfigPacket reply = EncodeConfigReply(config);
        for (std::uint64_t i = 0; i < kPerThread && !stalled.load(); ++i) {
            if (!WaitFor([&] { return taken.load() >= pushed.load(); }, std::chrono::seconds(20))) {
                stalled.store(true);
                return;
            }
            if (announcements)
                queue.PushAnnounce(announce.data(), static_cast<int>(announce.size()));
            else
                queue.PushConfigReply(reply.data(), static_cast<int>(reply.size()));
            pushed.fetch_add(1);
        }
    };
    std::thread announcer(producer, true);
    std::thread replier(producer, false);

    std::uint64_t outOfOrder = 0;
    std::uint64_t firstWrong = 0;
    std::uint64_t firstWrongStamp = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (taken.load() < 2 * kPerThread && !stalled.load() && Clock::now() < deadline) {
        const RenderBatch batch = queue.Take(1);
        if (batch.arrivals == 0) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(batch.lines.size(), 1u);
        // Stamps are handed out one by one from 0: the n-th arrival taken is
        // the one stamped n.
        const std::uint64_t n = taken.load();
        if (batch.lines[0].sequence != n && outOfOrder++ == 0) {
            firstWrong = n;
            firstWrongStamp = batch.lines[0].sequence;
        }
        taken.fetch_add(1);
    }
    stalled.store(true);
    announcer.join();
    replier.join();
    EXPECT_EQ(taken.load(), 2 * kPerThread) << "the pushes or the takes stopped";
    EXPECT_EQ(outOfOrder, 0u) << "first: arrival " << firstWrong << " handed out with stamp " << firstWrongStamp;
    EXPECT_FALSE(queue.Waiting());
}

TEST(RenderQueueThreads, ARestAtAChunksStartSeesTheArrivalOrIsWoken)
{
    // Every round starts a new chunk with the push that meets the window's
    // thread going to rest, then fills the chunk. The window's thread does
    // what the window does: takes until it finds nothing, rests, and then
    // sleeps until a wake-up is posted, unless the rest found arrivals.
    constexpr int kRounds = 256;
    constexpr std::size_t kPerRound = ArrivalQueue::kChunkArrivals;
    constexpr std::uint64_t kTotal = kRounds * kPerRound;
    RenderQueue queue;
    queue.Open();
    std::atomic<std::uint64_t> posts{0};
    std::atomic<std::uint64_t> rests{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> producerStalled{false};
    std::thread producer([&] {
        const AppAnnounceMessage announce = EncodeAppAnnounce(AppAnnounce{Octets{10, 0, 0, 3}});
        const auto push = [&] {
            if (queue.PushAnnounce(announce.data(), static_cast<int>(announce.size())))
                posts.fetch_add(1);
        };
        std::uint64_t seen = 0;  // the first rest starts the first round
        for (int round = 0; round < kRounds && !stop.load(); ++round) {
            // Any rest after the chunk's last push will do.
            if (!WaitFor([&] { return rests.load() != seen || stop.load(); }, std::chrono::seconds(20))) {
                producerStalled.store(true);
                return;
            }
            for (std::size_t i = 0; i + 1 < kPerRound; ++i)
                push();
            seen = rests.load();
            push();
        }
    });

    std::uint64_t taken = 0;
    std::uint64_t handled = 0;
    bool lost = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (taken < kTotal && !producerStalled.load() && Clock::now() < deadline) {
        const RenderBatch batch = queue.Take(512);
        taken += batch.arrivals;
        if (batch.arrivals != 0)
            continue;
        rests.fetch_add(1);
        if (queue.Rest())
            continue;  // arrivals came meanwhile: the wake-up is ours
        // Asleep until posted; whatever waits then was pushed after a
        // producer found the wake-up pending, and nothing will come for it.
        if (!WaitFor([&] { return posts.load() != handled || producerStalled.load(); }, std::chrono::seconds(2))) {
            if (queue.Waiting()) {
                lost = true;
                break;
            }
            continue;  // the producer is between rounds
        }
        handled = posts.load();
    }
    stop.store(true);
    producer.join();
    EXPECT_FALSE(lost) << "a wake-up was lost after " << taken << " arrivals";
    EXPECT_FALSE(producerStalled.load());
    EXPECT_EQ(taken, kTotal);
}

}  // namespace
}  // namespace orvel
