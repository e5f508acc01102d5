// SPDX-License-Identifier: MIT
// The hand-over from the receive threads to the window's thread. A receive
// thread only copies the bytes the rendering reads into a queue of its own
// (no lock, no allocation, never a wait); the window's thread takes what has
// arrived from its event loop, a bounded slice at a time, and coalesces it
// to what the end state depends on: the new-line candidates (first sighting
// of an address wins) in arrival order, and of the member renderings only the
// last reply that changes members.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "protocol/config_packet.h"
#include "ui/arrival_queue.h"

namespace orvel {

struct LineCandidate {
    std::array<std::uint8_t, 4> address{};  // display order, first octet first
    bool isApp = false;
    std::uint64_t sequence = 0;  // arrival within the batch
};

struct RenderBatch {
    std::vector<LineCandidate> lines;       // distinct addresses, in arrival order
    std::optional<DeviceConfig> lastReply;  // last reply with mode flag 0 or 1
    std::uint64_t lastReplySequence = 0;
    bool anyReply = false;     // any reply at all: raises the refresh flag
    std::size_t arrivals = 0;  // taken from the queue, also while closed

    bool Empty() const
    {
        return lines.empty() && !anyReply;
    }
};

/// What applying a batch needs of the window; the window implements it, and
/// so does a plain model in tests.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual bool IsListed(const LineCandidate& line) const = 0;
    virtual void AddLine(const LineCandidate& line) = 0;
    virtual void ShowReply(const DeviceConfig& reply) = 0;
    virtual void SetModeApplication() = 0;
    virtual void RaiseRefresh() = 0;
};

/// One receive thread pushes announcements and one pushes replies (each
/// kind from one thread at a time); the window's thread opens, closes and takes.
class RenderQueue {
public:
    /// Pushes are dropped while closed (no window published). Starts closed.
    void Open();
    void Close();

    /// A decoded announcement message of at least APP_ANNOUNCE_MIN_SIZE bytes.
    /// True when no wake-up is pending (none since the last Rest): post one.
    bool PushAnnounce(const std::uint8_t* message, int length);
    /// A configuration reply of at least CONFIG_REPLY_MIN_SIZE bytes.
    bool PushConfigReply(const std::uint8_t* reply, int length);

    /// What has arrived, at most maxArrivals of it in arrival order, up to
    /// an arrival stamped but not yet pushed (it comes next). The
    /// wake-up stays pending: while answers keep coming the window's thread
    /// comes back for them itself, and the receive threads post nothing.
    RenderBatch Take(std::size_t maxArrivals = SIZE_MAX);
    /// Whether the next arrival in arrival order is in (window's thread).
    bool Waiting();
    /// Window's thread: adds the address of every arrival not yet taken to
    /// heard and returns how many were not in it; takes nothing.
    std::size_t Hear(std::unordered_set<std::uint32_t>* heard) const;
    /// The window's thread found nothing: the next arrival posts a wake-up.
    /// True when arrivals came meanwhile; the wake-up is then the caller's.
    bool Rest();

private:
    bool Published();
    const Arrival* Next(bool* isApp);
    void Add(const Arrival& arrival, bool isApp, RenderBatch* batch);

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_wakePending{false};
    std::atomic<std::uint64_t> m_sequence{0};
    ArrivalQueue m_announcements;
    ArrivalQueue m_replies;
    std::uint64_t m_taken = 0;                 // window's thread: the stamp of the next arrival to hand out
    std::unordered_set<std::uint32_t> m_seen;  // window's thread: addresses of the batch being built
};

/// Renders a batch with the same end state as rendering each event in turn:
/// new lines added, the last member-changing reply shown, the mode word set
/// to the application word when a new line came after it, the flag raised.
void ApplyBatch(const RenderBatch& batch, RenderTarget& target);

}  // namespace orvel
