// SPDX-License-Identifier: MIT
#include "ui/render_queue.h"

#include <algorithm>

#include "protocol/app_messages.h"

namespace orvel {

void RenderQueue::Open()
{
    m_open.store(true);
}

void RenderQueue::Close()
{
    m_open.store(false);
    Take();  // dropped: nothing is rendered into a window that is gone
    Rest();
}

bool RenderQueue::Published()
{
    // Most arrivals find a wake-up pending and so touch nothing shared but
    // this flag; the exchange is made once per batch.
    return !m_wakePending.load() && !m_wakePending.exchange(true);
}

bool RenderQueue::PushAnnounce(const std::uint8_t* message, int length)
{
    if (length < APP_ANNOUNCE_MIN_SIZE || !m_open.load(std::memory_order_relaxed))
        return false;
    Arrival arrival{};
    arrival.sequence = m_sequence.fetch_add(1, std::memory_order_relaxed);
    std::copy_n(message, APP_ANNOUNCE_MIN_SIZE, arrival.bytes.begin());
    m_announcements.Push(arrival);
    return Published();
}

bool RenderQueue::PushConfigReply(const std::uint8_t* reply, int length)
{
    if (length < CONFIG_REPLY_MIN_SIZE || !m_open.load(std::memory_order_relaxed))
        return false;
    Arrival arrival{};
    arrival.sequence = m_sequence.fetch_add(1, std::memory_order_relaxed);
    std::copy_n(reply, CONFIG_REPLY_MIN_SIZE, arrival.bytes.begin());
    m_replies.Push(arrival);
    return Published();
}

namespace {

Octets AddressOf(const Arrival& arrival, bool isApp)
{
    const int size = static_cast<int>(arrival.bytes.size());
    return isApp ? DecodeAppAnnounce(arrival.bytes.data(), size).ip
                 : DecodeConfigReply(arrival.bytes.data(), size).value_or(DeviceConfig{}).ip;
}

}  // namespace

std::size_t RenderQueue::Hear(std::unordered_set<std::uint32_t>* heard) const
{
    std::size_t added = 0;
    const auto hear = [&](bool isApp) {
        return [&, isApp](const Arrival& arrival) {
            added += heard->insert(DottedQuadOf(AddressOf(arrival, isApp))).second ? 1 : 0;
        };
    };
    m_announcements.Peek(hear(true));
    m_replies.Peek(hear(false));
    return added;
}

void RenderQueue::Add(const Arrival& arrival, bool isApp, RenderBatch* batch)
{
    const int size = static_cast<int>(arrival.bytes.size());
    const std::optional<DeviceConfig> reply = isApp ? std::nullopt : DecodeConfigReply(arrival.bytes.data(), size);
    const Octets address = isApp ? DecodeAppAnnounce(arrival.bytes.data(), size).ip : reply->ip;
    // A later sighting of an address finds the line the first one adds.
    if (m_seen.insert(DottedQuadOf(address)).second)
        batch->lines.push_back(LineCandidate{address, isApp, arrival.sequence});
    if (isApp)
        return;
    batch->anyReply = true;
    if (reply->modeFlag == MODE_FLAG_APP || reply->modeFlag == MODE_FLAG_SETTINGS) {
        // Flag 0 and 1 rewrite every member a rendering touches; others none.
        batch->lastReply = reply;
        batch->lastReplySequence = arrival.sequence;
    }
}

const Arrival* RenderQueue::Next(bool* isApp)
{
    // A stamp is taken before its arrival is pushed, so the other thread's
    // next arrival may already be in while the one stamped before it is on
    // its way: the merge waits for the stamp it is at, which every push
    // brings, and never hands a later arrival out first.
    if (const Arrival* announcement = m_announcements.Front(); announcement && announcement->sequence == m_taken) {
        *isApp = true;
        return announcement;
    }
    if (const Arrival* reply = m_replies.Front(); reply && reply->sequence == m_taken) {
        *isApp = false;
        return reply;
    }
    return nullptr;
}

bool RenderQueue::Waiting()
{
    bool isApp = false;
    return Next(&isApp) != nullptr;
}

bool RenderQueue::Rest()
{
    // Lowered before looking, so that an arrival pushed from now on either is
    // seen here or posts a wake-up of its own.
    m_wakePending.store(false);
    return Waiting() && !m_wakePending.exchange(true);
}

RenderBatch RenderQueue::Take(std::size_t maxArrivals)
{
    const bool open = m_open.load();
    RenderBatch batch;
    m_seen.clear();
    for (std::size_t taken = 0; taken < maxArrivals; ++taken) {
        bool isApp = false;
        const Arrival* next = Next(&isApp);
        if (next == nullptr)
            break;
        if (open)
            Add(*next, isApp, &batch);
        (isApp ? m_announcements : m_replies).Pop();
        ++m_taken;
        ++batch.arrivals;
    }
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
