// SPDX-License-Identifier: MIT
#include "ui/render_queue.h"

#include "protocol/app_messages.h"

namespace orvel {

namespace {

std::uint32_t KeyOf(const std::array<std::uint8_t, 4>& address)
{
    return static_cast<std::uint32_t>(address[0]) << 24 | static_cast<std::uint32_t>(address[1]) << 16 |
           static_cast<std::uint32_t>(address[2]) << 8 | address[3];
}

}  // namespace

void RenderQueue::Open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
}

void RenderQueue::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_batch = RenderBatch{};
    m_seen.clear();
}

void RenderQueue::PushLine(const std::array<std::uint8_t, 4>& address, bool isApp)
{
    ++m_sequence;
    // A later sighting of an address finds the line the first one adds.
    if (m_seen.insert(KeyOf(address)).second)
        m_batch.lines.push_back(LineCandidate{address, isApp, m_sequence});
}

bool RenderQueue::PushAnnounce(const std::uint8_t* message, int length)
{
    if (length < APP_ANNOUNCE_MIN_SIZE)
        return false;
    const AppAnnounce announce = DecodeAppAnnounce(message, length);
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return false;
    const bool wasEmpty = m_batch.Empty();
    PushLine(announce.ip, true);
    return wasEmpty && !m_batch.Empty();
}

bool RenderQueue::PushConfigReply(const std::uint8_t* reply, int length)
{
    const std::optional<DeviceConfig> decoded = DecodeConfigReply(reply, length);
    if (!decoded)
        return false;
    const DeviceConfig& config = *decoded;
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return false;
    const bool wasEmpty = m_batch.Empty();
    PushLine(config.ip, false);
    m_batch.anyReply = true;
    if (config.modeFlag == 0 || config.modeFlag == 1) {
        // Flag 0 and 1 rewrite every member a rendering touches; others none.
        m_batch.lastReply = config;
        m_batch.lastReplySequence = m_sequence;
    }
    return wasEmpty;
}

RenderBatch RenderQueue::Take()
{
    std::lock_guard lock(m_mutex);
    RenderBatch batch = std::move(m_batch);
    m_batch = RenderBatch{};
    m_seen.clear();
    return batch;
}

void ApplyBatch(const RenderBatch& batch, RenderTarget& target)
{
    bool added = false;
    bool addedAfterReply = false;
    for (const LineCandidate& line : batch.lines) {
        if (target.IsListed(line))
            continue;
        target.AddLine(line);
        added = true;
        // A reply's own line comes before its rendering: same sequence, not after.
        if (!batch.lastReply || line.sequence > batch.lastReplySequence)
            addedAfterReply = true;
    }
    if (batch.lastReply)
        target.ShowReply(*batch.lastReply);
    if (addedAfterReply)
        target.SetModeApplication();
    if (added || batch.anyReply)
        target.RaiseRefresh();
}

}  // namespace orvel
