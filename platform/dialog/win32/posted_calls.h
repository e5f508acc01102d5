// SPDX-License-Identifier: MIT
// Calls handed to the window's thread from any thread. At most one private
// message is in the window's queue at a time: serving a call posts the next
// one's message before running it, so a loop the call starts (a message box)
// serves the rest in order, and a flood cannot fill the system's queue.
// The system hands out posted messages before keys and clicks, so while the
// operator's input waits the next call waits behind it, on a timer (whose
// message comes after input): a chain of calls never locks the operator out.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

class PostedCalls {
public:
    /// The window's private message that carries the calls.
    static constexpr UINT kMessage = WM_APP + 1;
    /// The window timer that stands in for kMessage while input waits; far
    /// above the ids the window's owner uses.
    static constexpr UINT_PTR kTimer = 0x0FDE7A11;

    /// Any thread. Kept until the window exists; dropped once it is gone.
    void Post(std::function<void()> call);
    /// Window's thread, when the window exists: its calls may be served.
    void Open(HWND window);
    /// Window's thread, when the window goes: drops what waits and all later calls.
    void Close();
    /// Window's thread, on kMessage: runs the first waiting call, or, when
    /// the operator's input waits, arms kTimer and leaves the call to it.
    void ServeOne();
    /// Window's thread, on kTimer: runs the first waiting call.
    void ServeAfterInput();
    /// Window's thread, now and then: posts again after a post that failed.
    void Retry();

private:
    /// Under m_mutex.
    void PostMessageLocked();
    /// Runs the first waiting call, after posting for the next.
    void ServeFirst();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    HWND m_window = nullptr;
    bool m_closed = false;
    bool m_messagePending = false;  // kMessage is queued or kTimer armed
};

}  // namespace orvel::dialog::win32
