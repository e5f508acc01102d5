// SPDX-License-Identifier: MIT
// The receive thread's side of the hand-over: a queue with one producer (a
// receive thread) and one consumer (the window's thread) that neither locks
// nor allocates per arrival and never makes the producer wait. It grows in
// chunks of a few thousand arrivals, so a whole network answering while a
// command keeps the window's thread busy is held however long that takes.
// The chunks come from a reserve made when the queue is, and chunks the
// consumer is done with go back to it: a producer that allocated in a burst
// would map memory, and the other receive thread, waiting on the process's
// memory map for a page, would be woken onto this one's processor and share
// it for the rest of the burst.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvel {

/// One answer as the rendering needs it: a reply's bytes 0..23, or an
/// announcement message's bytes 0..5.
/// No member initialisers: a reserved chunk's entries stay untouched, and so
/// take no memory, until arrivals fill them.
struct Arrival {
    std::uint64_t sequence;  // arrival order across both receive threads
    std::array<std::uint8_t, 24> bytes;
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
    /// Consumer only: visit(const Arrival&) for each arrival not yet popped,
    /// oldest first, as far as the producer has published; pops nothing.
    template <typename Visit>
    void Peek(Visit visit) const;

    static constexpr std::size_t kChunkArrivals = 4096;
    /// A whole /16 answering in one channel while a command keeps the window's
    /// thread from taking anything: 16 chunks hold 65,536 arrivals. Only past
    /// that does the producer allocate.
    static constexpr std::size_t kReservedChunks = 16;

private:
    struct Chunk {
        std::array<Arrival, kChunkArrivals> entries;
        std::atomic<std::size_t> written{0};  // published by the producer
        std::atomic<Chunk*> next{nullptr};    // in the queue, or in the reserve
    };
    Chunk* FreshChunk();
    void Recycle(Chunk* chunk);

    Chunk* m_head;            // consumer's chunk
    std::size_t m_read = 0;   // consumer's index in it
    Chunk* m_tail;            // producer's chunk
    std::size_t m_write = 0;  // producer's index in it
    // A stack that only the producer pops and only the consumer pushes, so a
    // popped chunk can come back only after the pop.
    std::atomic<Chunk*> m_reserve{nullptr};
    std::atomic<std::size_t> m_reserved{0};
};

template <typename Visit>
void ArrivalQueue::Peek(Visit visit) const
{
    const Chunk* chunk = m_head;
    std::size_t i = m_read;
    while (chunk != nullptr) {
        const std::size_t written = chunk->written.load(std::memory_order_seq_cst);
        for (; i < written; ++i)
            visit(chunk->entries[i]);
        if (written < kChunkArrivals)
            return;
        chunk = chunk->next.load(std::memory_order_seq_cst);
        i = 0;
    }
}

}  // namespace orvel
