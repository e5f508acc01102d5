// SPDX-License-Identifier: MIT
#include "reply_collector.h"

#include <algorithm>

#include "protocol/app_messages.h"

namespace orvel::ctl {

namespace {

// A flood of answers must not grow the process without limit; a command's
// window of interest is the last few seconds, far below this.
constexpr std::size_t MAX_REPLIES = 100000;

}  // namespace

// All the room a flood may take, reserved here on the command's thread: a
// receive thread that grew the list would map and unmap memory mid-burst,
// and every page fault of the other receive thread would wait for that.
ReplyCollector::ReplyCollector()
{
    m_replies.reserve(MAX_REPLIES);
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
    const std::size_t room = MAX_REPLIES - std::min(MAX_REPLIES, m_replies.size());
    const auto begin = gathered.devices.begin();
    m_replies.insert(m_replies.end(), begin, begin + static_cast<std::ptrdiff_t>(std::min(room, gathered.count)));
    lock.unlock();
    gathered.count = 0;
    m_arrived.notify_all();
}

std::uint64_t ReplyCollector::Mark() const
{
    std::lock_guard lock(m_mutex);
    return m_replies.size();
}

std::vector<FoundDevice> ReplyCollector::Since(std::uint64_t mark) const
{
    std::lock_guard lock(m_mutex);
    if (mark >= m_replies.size())
        return {};
    return {m_replies.begin() + static_cast<std::ptrdiff_t>(mark), m_replies.end()};
}

std::optional<FoundDevice> ReplyCollector::WaitFor(std::uint64_t mark,
                                                   const std::function<bool(const FoundDevice&)>& test,
                                                   Clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    std::size_t next = mark;
    while (true) {
        for (; next < m_replies.size(); ++next)
            if (test(m_replies[next]))
                return m_replies[next];
        if (m_arrived.wait_until(lock, deadline) == std::cv_status::timeout && next == m_replies.size())
            return std::nullopt;
    }
}

}  // namespace orvel::ctl
