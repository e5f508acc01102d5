// SPDX-License-Identifier: MIT
// What the transport's receive threads call. The window owns it and the
// transport, and destroys the transport (whose threads it joins) first; the
// modal run ends before either goes, and from then on the mailbox drops
// whatever arrives instead of rendering it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "net/reply_sink.h"
#include "ui/render_queue.h"

namespace orvel {

class WindowMailbox final : public ReplySink {
public:
    WindowMailbox() = default;
    WindowMailbox(const WindowMailbox&) = delete;
    WindowMailbox& operator=(const WindowMailbox&) = delete;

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
    /// Window's thread: as RenderQueue::Hear.
    std::size_t Hear(std::unordered_set<std::uint32_t>* heard) const;
    /// Window's thread: whether arrivals wait that the last Take left.
    bool Waiting();
    /// Window's thread: nothing came; the next arrival wakes the window. True
    /// when something came meanwhile: the caller renders it.
    bool Rest();

    void OnConfigDatagram(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;

private:
    void Wake();

    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    RenderQueue m_queue;
};

}  // namespace orvel
