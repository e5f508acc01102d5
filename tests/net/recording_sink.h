// SPDX-License-Identifier: MIT
// A ReplySink that copies what the receive threads hand it and lets a test
// wait for it with a time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/reply_sink.h"

namespace orvel::test {

using Bytes = std::vector<std::uint8_t>;

class RecordingSink : public ReplySink {
public:
    void OnConfigDatagram(const std::uint8_t* reply, int length) override
    {
        Add(&m_replies, reply, length);
    }
    void OnAppAnnounce(const std::uint8_t* message, int length) override
    {
        Add(&m_announces, message, length);
    }

    void OnBatchEnd(Channel channel) override
    {
        std::lock_guard lock(m_mutex);
        m_batchEnds.push_back(BatchEnd{channel, m_replies.size(), m_announces.size()});
    }
    void OnQuiet(Channel channel) override
    {
        std::lock_guard lock(m_mutex);
        m_batchEnds.push_back(BatchEnd{channel, m_replies.size(), m_announces.size(), true});
    }

    /// Where a receive thread said its batch was handed on, or (quiet) that
    /// it was about to wait: how many replies and announcements had come by then.
    struct BatchEnd {
        Channel channel;
        std::size_t replies;
        std::size_t announces;
        bool quiet = false;
        bool operator==(const BatchEnd&) const = default;
    };

    /// Waits until at least count replies (announcements) have come; false after timeout.
    bool WaitReplies(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        return Wait(&m_replies, count, timeout);
    }
    bool WaitAnnounces(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        return Wait(&m_announces, count, timeout);
    }
    std::vector<Bytes> Replies() const
    {
        std::lock_guard lock(m_mutex);
        return m_replies;
    }
    std::vector<Bytes> Announces() const
    {
        std::lock_guard lock(m_mutex);
        return m_announces;
    }

    std::vector<BatchEnd> BatchEnds() const
    {
        std::lock_guard lock(m_mutex);
        return m_batchEnds;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_replies.clear();
        m_announces.clear();
        m_batchEnds.clear();
    }

private:
    void Add(std::vector<Bytes>* to, const std::uint8_t* data, int length)
    {
        {
            std::lock_guard lock(m_mutex);
            to->emplace_back(data, data + length);
        }
        m_changed.notify_all();
    }
    bool Wait(const std::vector<Bytes>* list, std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return list->size() >= count; });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Bytes> m_replies;
    std::vector<Bytes> m_announces;
    std::vector<BatchEnd> m_batchEnds;
};

}  // namespace orvel::test
