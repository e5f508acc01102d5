// SPDX-License-Identifier: MIT
// The hand-over queue with the receive threads and the window's thread
// running at once: a rest never misses an arrival that found its wake-up
// pending, at a chunk's start too.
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
