// SPDX-License-Identifier: MIT
// Owners of Windows handles: each closes its handle exactly once, in its
// destructor or in reset(), and can only be moved.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <utility>

namespace orvel::sys::win32 {

template <typename Handle, Handle Invalid, auto Closer>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    ~UniqueHandle()
    {
        reset();
    }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool valid() const
    {
        return m_handle != Invalid && m_handle != Handle{};
    }
    Handle get() const
    {
        return m_handle;
    }
    Handle release()
    {
        return std::exchange(m_handle, Invalid);
    }
    void reset(Handle handle = Invalid)
    {
        const Handle old = std::exchange(m_handle, handle);
        if (old != Invalid && old != Handle{})
            Closer(old);
    }

private:
    Handle m_handle = Invalid;
};

inline void CloseKernelHandle(HANDLE handle)
{
    ::CloseHandle(handle);
}
inline void CloseWsaEvent(WSAEVENT event)
{
    ::WSACloseEvent(event);
}

/// A process, thread, file or event handle (CloseHandle).
using KernelHandle = UniqueHandle<HANDLE, nullptr, CloseKernelHandle>;
/// An event of the socket library (WSACloseEvent).
using WsaEvent = UniqueHandle<WSAEVENT, WSA_INVALID_EVENT, CloseWsaEvent>;

}  // namespace orvel::sys::win32
