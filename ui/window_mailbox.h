// SPDX-License-Identifier: MIT
// What the transport's receive threads call. The transport keeps the pointer
// and its threads are never stopped, so the mailbox lives until the process
// ends, while the window it serves may close first: from then on it drops
// whatever arrives instead of calling into a destroyed window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "net/reply_sink.h"
#include "ui/render_queue.h"

namespace orvel {

class WindowMailbox final : public ReplySink {
public:
    /// A new mailbox, never destroyed (kept reachable for the leak checkers).
    static WindowMailbox* Create();

    /// Window's thread: from now on arrivals are queued and the first one of
    /// each batch calls wake (on the receive thread, under the mailbox's lock,
    /// the one lock a receive thread ever takes, once a batch; wake must only
    /// post, never wait for the window's thread).
    void Attach(std::function<void()> wake);
    /// Window's thread: drops what waits and everything that arrives later;
    /// once it returns, wake is never called again.
    void Detach();
    /// Window's thread: the batch to render, at most maxArrivals of what came.
    RenderBatch Take(std::size_t maxArrivals = SIZE_MAX);
    /// Window's thread: whether arrivals wait that the last Take left.
    bool Waiting();
    /// Window's thread: nothing came; the next arrival wakes the window. True
    /// when something came meanwhile: the caller renders it.
    bool Rest();

    void OnConfigReply(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;

private:
    WindowMailbox() = default;
    void Wake();

    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    RenderQueue m_queue;
};

}  // namespace orvel
