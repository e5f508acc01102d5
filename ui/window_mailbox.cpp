// SPDX-License-Identifier: MIT
#include "ui/window_mailbox.h"

#include <vector>

namespace orvel {

void WindowMailbox::Attach(std::function<void()> wake)
{
    // Held until the queue is open, so an arrival accepted at once waits in Wake until m_wake is
    // set.
    std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
    m_queue.Open();
}

void WindowMailbox::Detach()
{
    // Waits out a wake call in progress; a later Wake finds m_wake empty and does nothing.
    std::lock_guard lock(m_wakeMutex);
    m_wake = nullptr;
    m_queue.Close();
}

RenderBatch WindowMailbox::Take(std::size_t maxArrivals)
{
    return m_queue.Take(maxArrivals);
}

std::size_t WindowMailbox::Hear(std::unordered_set<std::uint32_t>* heard) const
{
    return m_queue.Hear(heard);
}

bool WindowMailbox::Waiting()
{
    return m_queue.Waiting();
}

bool WindowMailbox::Rest()
{
    return m_queue.Rest();
}

void WindowMailbox::Wake()
{
    std::lock_guard lock(m_wakeMutex);
    if (m_wake)
        m_wake();
}

void WindowMailbox::OnConfigDatagram(const std::uint8_t* reply, int length)
{
    if (m_queue.PushConfigReply(reply, length))
        Wake();
}

void WindowMailbox::OnAppAnnounce(const std::uint8_t* message, int length)
{
    // Both kinds share one pending flag: an announcement right after a reply posts nothing.
    if (m_queue.PushAnnounce(message, length))
        Wake();
}

}  // namespace orvel
