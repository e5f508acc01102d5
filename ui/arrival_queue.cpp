// SPDX-License-Identifier: MIT
#include "ui/arrival_queue.h"

namespace orvel {

ArrivalQueue::ArrivalQueue() : m_head(new Chunk), m_tail(m_head)
{
    for (std::size_t i = 0; i < kReservedChunks; ++i)
        Recycle(new Chunk);
}

namespace {

template <typename Chunk>
void DeleteChain(Chunk* chunk)
{
    while (chunk != nullptr) {
        Chunk* next = chunk->next.load(std::memory_order_relaxed);
        delete chunk;
        chunk = next;
    }
}

}  // namespace

ArrivalQueue::~ArrivalQueue()
{
    DeleteChain(m_head);
    DeleteChain(m_reserve.load(std::memory_order_relaxed));
}

ArrivalQueue::Chunk* ArrivalQueue::FreshChunk()
{
    Chunk* chunk = m_reserve.load(std::memory_order_acquire);
    while (chunk != nullptr && !m_reserve.compare_exchange_weak(chunk, chunk->next.load(std::memory_order_relaxed),
                                                                std::memory_order_acquire))
        ;
    if (chunk == nullptr)
        return new Chunk;  // a flood beyond the reserve, while the consumer gives nothing back
    m_reserved.fetch_sub(1, std::memory_order_relaxed);
    chunk->written.store(0, std::memory_order_relaxed);
    chunk->next.store(nullptr, std::memory_order_relaxed);
    return chunk;
}

void ArrivalQueue::Recycle(Chunk* chunk)
{
    if (m_reserved.load(std::memory_order_relaxed) >= kReservedChunks) {
        delete chunk;
        return;
    }
    m_reserved.fetch_add(1, std::memory_order_relaxed);
    Chunk* top = m_reserve.load(std::memory_order_relaxed);
    do
        chunk->next.store(top, std::memory_order_relaxed);
    while (!m_reserve.compare_exchange_weak(top, chunk, std::memory_order_release, std::memory_order_relaxed));
}

void ArrivalQueue::Push(const Arrival& arrival)
{
    if (m_write == kChunkArrivals) {
        Chunk* chunk = FreshChunk();
        // Sequentially consistent like the count below: the first arrival of
        // a chunk is published by this link, and a consumer's Rest must see
        // it once the producer has found a wake-up pending. With release and
        // acquire only, nothing orders the link before the consumer's look
        // in the single total order, and the look could read the old null.
        m_tail->next.store(chunk, std::memory_order_seq_cst);
        m_tail = chunk;
        m_write = 0;
    }
    m_tail->entries[m_write] = arrival;
    ++m_write;
    // Sequentially consistent, so that a producer that then finds a wake-up
    // pending knows the consumer will see this arrival (see RenderQueue).
    m_tail->written.store(m_write, std::memory_order_seq_cst);
}

const Arrival* ArrivalQueue::Front()
{
    for (;;) {
        if (m_read < m_head->written.load(std::memory_order_seq_cst))
            return &m_head->entries[m_read];
        if (m_read < kChunkArrivals)
            return nullptr;
        Chunk* next = m_head->next.load(std::memory_order_seq_cst);
        if (next == nullptr)
            return nullptr;
        // The producer moved on before it linked next, so the old chunk is ours.
        Recycle(m_head);
        m_head = next;
        m_read = 0;
    }
}

void ArrivalQueue::Pop()
{
    ++m_read;
}

}  // namespace orvel
