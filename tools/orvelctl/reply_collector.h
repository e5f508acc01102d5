// SPDX-License-Identifier: MIT
// Gathers what the receive threads hand over, so that a command can wait for
// the answer it needs with a deadline. Every reply gets a sequence number; a
// command asks only for replies newer than a mark it took before sending, so
// a late answer to an earlier question cannot confirm a change. Only the
// newest are kept, in a ring made once: a long run, or a batch
// among a crowd, hears the next answer however many came before. Each receive
// thread gathers its answers on its own and passes them on at the end of a
// batch only if the lock is free at that moment; otherwise it keeps them for
// the next batch end, or passes them on, waiting for the lock, when its
// channel goes quiet. A receive thread that slept on the lock would be woken
// onto the processor of the thread that released it, and two receive threads
// sharing one processor through a burst lose datagrams by the thousand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "device_report.h"
#include "net/reply_sink.h"

namespace orvel::ctl {

using Clock = std::chrono::steady_clock;

class ReplyCollector : public ReplySink {
public:
    /// Far more than a command takes in between two looks at the answers.
    static constexpr std::size_t REPLIES_KEPT = 100000;

    /// Keeps the newest kept answers (at least one).
    explicit ReplyCollector(std::size_t kept = REPLIES_KEPT);

    void OnConfigDatagram(const std::uint8_t* reply, int length) override;
    void OnAppAnnounce(const std::uint8_t* message, int length) override;
    void OnBatchEnd(Channel channel) override;
    void OnQuiet(Channel channel) override;

    /// Sequence number of the newest reply so far.
    std::uint64_t Mark() const;
    /// Every device that answered after the mark and is still kept, in arrival
    /// order; *lost, when given, gets how many answers after the mark are not.
    std::vector<FoundDevice> Since(std::uint64_t mark, std::uint64_t* lost = nullptr) const;
    /// The first answer after the mark that satisfies the test, waiting for it
    /// until the deadline; answers that left the ring before it looked are not
    /// seen.
    std::optional<FoundDevice> WaitFor(std::uint64_t mark, const std::function<bool(const FoundDevice&)>& test,
                                       Clock::time_point deadline) const;

private:
    // Many receive batches' worth, for when the lock stays busy; once full,
    // the thread waits for it.
    static constexpr std::size_t kGathered = 1024;
    struct alignas(64) Gathered {          // apart from the other thread's cache lines
        std::vector<FoundDevice> devices;  // sized once, by the constructor
        std::size_t count = 0;
    };
    void Add(Channel channel, const FoundDevice& device);
    // Without waitForLock, returns at once (keeping everything) when the lock is held.
    void PassOn(Gathered& gathered, bool waitForLock);
    // Sequence number of the oldest reply still kept, less one; under the lock.
    std::uint64_t Oldest() const;

    Gathered m_gathered[2];  // by channel, each touched only by its thread
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<FoundDevice> m_replies;  // sequence number n at index (n - 1) % its size
    std::uint64_t m_count = 0;           // sequence number of the newest
};

}  // namespace orvel::ctl
