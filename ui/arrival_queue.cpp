// SPDX-License-Identifier: MIT
#include "ui/arrival_queue.h"

namespace orvel {

ArrivalQueue::ArrivalQueue() : m_head(new Chunk), m_tail(m_head) {}

ArrivalQueue::~ArrivalQueue()
{
    for (Chunk* chunk = m_head; chunk != nullptr;) {
        Chunk* next = chunk->next.load(std::memory_order_relaxed);
        delete chunk;
        chunk = next;
    }
    delete m_spare.load(std::memory_order_relaxed);
}

ArrivalQueue::Chunk* ArrivalQueue::FreshChunk()
{
    Chunk* chunk = m_spare.exchange(nullptr, std::memory_order_acquire);
    if (chunk == nullptr)
        return new Chunk;  // once per chunk of arrivals, never per arrival
    chunk->written.store(0, std::memory_order_relaxed);
    chunk->next.store(nullptr, std::memory_order_relaxed);
    return chunk;
}

void ArrivalQueue::Push(const Arrival& arrival)
{
    if (m_write == kChunkArrivals) {
        Chunk* chunk = FreshChunk();
        m_tail->next.store(chunk, std::memory_order_release);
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
        Chunk* next = m_head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return nullptr;
        // The producer moved on before it linked next, so the old chunk is ours.
        delete m_spare.exchange(m_head, std::memory_order_acq_rel);
        m_head = next;
        m_read = 0;
    }
}

void ArrivalQueue::Pop()
{
    ++m_read;
}

}  // namespace orvel
