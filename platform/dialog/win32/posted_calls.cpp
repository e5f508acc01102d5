// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/posted_calls.h"

#include <utility>

namespace orvel::dialog::win32 {

void PostedCalls::Post(std::function<void()> call)
{
    const std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_calls.push_back(std::move(call));
    PostMessageLocked();
}

void PostedCalls::Open(HWND window)
{
    const std::lock_guard lock(m_mutex);
    m_window = window;
    if (!m_calls.empty())
        PostMessageLocked();
}

void PostedCalls::Close()
{
    // cppcheck-suppress variableScope ; destroyed after the lock is released
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_window = nullptr;
        dropped.swap(m_calls);
    }
    // The calls' captures are destroyed outside the lock.
}

namespace {

bool InputWaits()
{
    // The high word: what the queue holds now, seen or not.
    return HIWORD(GetQueueStatus(QS_INPUT)) != 0;
}

}  // namespace

void PostedCalls::ServeOne()
{
    {
        const std::lock_guard lock(m_mutex);
        m_messagePending = false;
        if (m_calls.empty())
            return;
        // Input first. The timer's message comes once the input is served;
        // should the timer fail, the call runs now as before.
        if (m_window != nullptr && InputWaits() && SetTimer(m_window, kTimer, USER_TIMER_MINIMUM, nullptr) != 0) {
            m_messagePending = true;
            return;
        }
    }
    ServeFirst();
}

void PostedCalls::ServeAfterInput()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_window != nullptr)
            KillTimer(m_window, kTimer);
        m_messagePending = false;
    }
    ServeFirst();
}

void PostedCalls::ServeFirst()
{
    std::function<void()> call;
    {
        const std::lock_guard lock(m_mutex);
        if (m_calls.empty())
            return;
        call = std::move(m_calls.front());
        m_calls.pop_front();
        if (!m_calls.empty())
            PostMessageLocked();
    }
    call();
}

void PostedCalls::Retry()
{
    const std::lock_guard lock(m_mutex);
    if (!m_calls.empty())
        PostMessageLocked();
}

void PostedCalls::PostMessageLocked()
{
    if (m_window == nullptr || m_messagePending)
        return;
    // A failed post (a full queue) leaves the flag down: the next Post tries again.
    m_messagePending = PostMessageW(m_window, kMessage, 0, 0) != FALSE;
}

}  // namespace orvel::dialog::win32
