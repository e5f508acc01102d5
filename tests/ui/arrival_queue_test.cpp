// SPDX-License-Identifier: MIT
// The receive thread's queue: nothing lost, nothing reordered, across chunks
// and while the two sides run at once.
#include <gtest/gtest.h>

#include <thread>

#include "ui/arrival_queue.h"

namespace orvel {
namespace {

Arrival Numbered(std::uint64_t n)
{
    Arrival arrival{};
    arrival.sequence = n;
    arrival.bytes[0] = static_cast<std::uint8_t>(n);
    arrival.bytes[23] = static_cast<std::uint8_t>(n >> 8);
    return arrival;
}

// Pops everything there is; false at the first arrival out of order.
bool DrainInOrder(ArrivalQueue& queue, std::uint64_t* next)
{
    while (const Arrival* front = queue.Front()) {
        if (front->sequence != *next || front->bytes[0] != static_cast<std::uint8_t>(*next) ||
            front->bytes[23] != static_cast<std::uint8_t>(*next >> 8))
            return false;
        queue.Pop();
        ++*next;
    }
    return true;
}

TEST(ArrivalQueue, KeepsOrderAcrossChunksAndReusesThem)
{
    ArrivalQueue queue;
    EXPECT_EQ(queue.Front(), nullptr);
    std::uint64_t pushed = 0;
    std::uint64_t next = 0;
    // Rounds of different sizes, several chunks each, drained in between and
    // once only at the end, so both fresh and reused chunks carry arrivals;
    // one round outgrows the reserve, and its chunks come back to a full one.
    constexpr auto kBeyondReserve =
        static_cast<std::uint64_t>((ArrivalQueue::kReservedChunks + 2) * ArrivalQueue::kChunkArrivals + 5);
    for (const std::uint64_t round : {std::uint64_t{1}, std::uint64_t{4095}, std::uint64_t{4096}, std::uint64_t{4097},
                                      std::uint64_t{20000}, kBeyondReserve, std::uint64_t{3}}) {
        for (std::uint64_t i = 0; i < round; ++i)
            queue.Push(Numbered(pushed++));
        if (round != 4096) {
            ASSERT_TRUE(DrainInOrder(queue, &next));
        }
    }
    ASSERT_TRUE(DrainInOrder(queue, &next));
    EXPECT_EQ(next, pushed);
    EXPECT_EQ(queue.Front(), nullptr);
}

TEST(ArrivalQueue, ConsumerRunningBesideTheProducerSeesEveryArrivalOnce)
{
    constexpr std::uint64_t kArrivals = 300000;
    ArrivalQueue queue;
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < kArrivals; ++i)
            queue.Push(Numbered(i));
    });
    std::uint64_t next = 0;
    bool inOrder = true;
    while (inOrder && next < kArrivals)
        inOrder = DrainInOrder(queue, &next);
    producer.join();
    EXPECT_TRUE(inOrder) << "at " << next;
    EXPECT_TRUE(DrainInOrder(queue, &next));
    EXPECT_EQ(next, kArrivals);
}

}  // namespace
}  // namespace orvel
