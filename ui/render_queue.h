// SPDX-License-Identifier: MIT
// The hand-over from the receive threads to the window's thread. A receive
// thread only copies what it got into this queue under a short lock; the
// window's thread takes the whole batch from its event loop and renders it.
// While a batch waits it is coalesced to what the end state depends on: the
// new-line candidates (first sighting of an address wins) in arrival order,
// and of the member renderings only the last reply that changes members.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "protocol/config_packet.h"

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
    bool anyReply = false;  // any reply at all: raises the refresh flag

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

class RenderQueue {
public:
    /// Pushes are dropped while closed (no window published). Starts closed.
    void Open();
    void Close();

    /// A decoded announcement message of at least APP_ANNOUNCE_MIN_SIZE bytes.
    /// True when the queue went from empty to non-empty: post one wake-up.
    bool PushAnnounce(const std::uint8_t* message, int length);
    /// A configuration reply of at least CONFIG_REPLY_MIN_SIZE bytes.
    bool PushConfigReply(const std::uint8_t* reply, int length);

    RenderBatch Take();

private:
    void PushLine(const std::array<std::uint8_t, 4>& address, bool isApp);

    std::mutex m_mutex;
    bool m_open = false;
    std::uint64_t m_sequence = 0;
    RenderBatch m_batch;
    std::unordered_set<std::uint32_t> m_seen;  // addresses in m_batch.lines
};

/// Renders a batch with the same end state as rendering each event in turn:
/// new lines added, the last member-changing reply shown, the mode word set
/// to the application word when a new line came after it, the flag raised.
void ApplyBatch(const RenderBatch& batch, RenderTarget& target);

}  // namespace orvel
