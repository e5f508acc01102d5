// SPDX-License-Identifier: MIT
// The receive thread's side of the hand-over: a queue with one producer (a
// receive thread) and one consumer (the window's thread) that neither locks
// nor allocates per arrival and never makes the producer wait. It grows in
// chunks of a few thousand arrivals, so a whole network answering while a
// command keeps the window's thread busy is held however long that takes;
// chunks the consumer is done with go back to the producer for reuse.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvel {

/// One answer as the rendering needs it: a reply's bytes 0..23, or an
/// announcement message's bytes 0..5.
struct Arrival {
    std::uint64_t sequence = 0;  // arrival order across both receive threads
    std::array<std::uint8_t, 24> bytes{};
};

class ArrivalQueue {
public:
    ArrivalQueue();
    ~ArrivalQueue();
    ArrivalQueue(const ArrivalQueue&) = delete;
    ArrivalQueue& operator=(const ArrivalQueue&) = delete;

    /// Producer only.
    void Push(const Arrival& arrival);
    /// Consumer only: the oldest arrival not yet popped, or nullptr.
    const Arrival* Front();
    /// Consumer only: drops what Front returned.
    void Pop();

private:
    static constexpr std::size_t kChunkArrivals = 4096;
    struct Chunk {
        std::array<Arrival, kChunkArrivals> entries;
        std::atomic<std::size_t> written{0};  // published by the producer
        std::atomic<Chunk*> next{nullptr};
    };
    Chunk* FreshChunk();

    Chunk* m_head;                         // consumer's chunk
    std::size_t m_read = 0;                // consumer's index in it
    Chunk* m_tail;                         // producer's chunk
    std::size_t m_write = 0;               // producer's index in it
    std::atomic<Chunk*> m_spare{nullptr};  // one chunk handed back for reuse
};

}  // namespace orvel
