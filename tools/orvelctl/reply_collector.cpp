// SPDX-License-Identifier: MIT
#include "reply_collector.h"

#include <algorithm>

#include "protocol/app_messages.h"

namespace orvel::ctl {

// The whole ring, made and touched here on the command's thread: a receive
// thread that grew a list would map memory mid-burst, and one that touched a
// page first would fault it in; the other receive thread would wait for
// either.
ReplyCollector::ReplyCollector(std::size_t kept) : m_replies(std::max<std::size_t>(1, kept))
{
    // Add stores by index and does not grow the vector, so the full size must be there before the
    // first datagram.
    for (Gathered& gathered : m_gathered)
        gathered.devices.resize(kGathered);
}

void ReplyCollector::OnConfigDatagram(const std::uint8_t* reply, int length)
{
    const std::optional<DeviceConfig> config = DecodeConfigReply(reply, length);
    if (!config)
        return;
    FoundDevice device;
    device.config = *config;
    device.ip = device.config.ip;
    device.hasConfig = true;
    Add(Channel::Boot, device);
}

void ReplyCollector::OnAppAnnounce(const std::uint8_t* message, int length)
{
    if (length < APP_ANNOUNCE_MIN_SIZE)
        return;
    FoundDevice device;
    device.ip = DecodeAppAnnounce(message, length).ip;
    Add(Channel::App, device);
}

void ReplyCollector::Add(Channel channel, const FoundDevice& device)
{
    Gathered& gathered = m_gathered[static_cast<std::size_t>(channel)];
    gathered.devices[gathered.count++] = device;
    // A full array has no slot for the next answer, so this is the one place in Add that waits for
    // the lock. Emptying it at once keeps the index above below kGathered.
    if (gathered.count == kGathered)
        PassOn(gathered, true);
}

void ReplyCollector::OnBatchEnd(Channel channel)
{
    PassOn(m_gathered[static_cast<std::size_t>(channel)], false);
}

void ReplyCollector::OnQuiet(Channel channel)
{
    PassOn(m_gathered[static_cast<std::size_t>(channel)], true);
}

void ReplyCollector::PassOn(Gathered& gathered, bool waitForLock)
{
    if (gathered.count == 0)
        return;
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (waitForLock)
        lock.lock();
    else if (!lock.try_lock())
        return;  // kept for the next batch end, or for the quiet
    // The newest overwrite the oldest.
    for (std::size_t i = 0; i < gathered.count; ++i)
        m_replies[(m_count + i) % m_replies.size()] = gathered.devices[i];
    // The count moves on under the same lock as the slots, so a reader does not see a number whose
    // answer is not yet stored. gathered.count can be reset after the unlock because only this
    // channel's thread uses it.
    m_count += gathered.count;
    lock.unlock();
    gathered.count = 0;
    m_arrived.notify_all();
}

std::uint64_t ReplyCollector::Mark() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

// Also the zero-based position of the first answer kept: with 100 slots and 250 answers it is 150,
// the position of sequence number 151. Until the ring has overflowed it is 0.
std::uint64_t ReplyCollector::Oldest() const
{
    return m_count - std::min<std::uint64_t>(m_count, m_replies.size());
}

std::vector<FoundDevice> ReplyCollector::Since(std::uint64_t mark, std::uint64_t* lost) const
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t first = std::max(mark, Oldest());
    // With mark 120 and the oldest position 150, reading starts at 150 and 30 answers are reported
    // lost.
    if (lost != nullptr)
        *lost = first - std::min(first, mark);
    std::vector<FoundDevice> devices;
    // Guards the unsigned subtraction, which would wrap if the mark were ahead of the count.
    if (first < m_count)
        devices.reserve(static_cast<std::size_t>(m_count - first));
    for (std::uint64_t n = first; n < m_count; ++n)
        devices.push_back(m_replies[n % m_replies.size()]);
    return devices;
}

// The test runs with the mutex held, so it must not call back into the collector. Answers already
// kept are tested before any waiting, even when the deadline has passed.
std::optional<FoundDevice> ReplyCollector::WaitFor(std::uint64_t mark,
                                                   const std::function<bool(const FoundDevice&)>& test,
                                                   Clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    std::uint64_t next = mark;
    while (true) {
        // next carries over between wakeups, so an answer is not tested twice. Oldest is asked
        // again each time, because the wait releases the lock and the ring may have moved past
        // next.
        for (next = std::max(next, Oldest()); next < m_count; ++next)
            if (test(m_replies[next % m_replies.size()]))
                return m_replies[next % m_replies.size()];
        // An answer can arrive between the timeout and retaking the lock; m_count is then beyond
        // next, and the loop tests it before giving up.
        if (m_arrived.wait_until(lock, deadline) == std::cv_status::timeout && next == m_count)
            return std::nullopt;
    }
}

}  // namespace orvel::ctl
