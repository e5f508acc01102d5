// SPDX-License-Identifier: MIT
#include "platform/sys/win32/receive_waits.h"

#include <new>

namespace orvel::sys::win32 {

// Keeps one shared wait per socket in a map under a mutex, so a receiving thread and a stopping
// one get the same events whichever asks first. The shared_ptr from Get keeps those events open
// after Forget has dropped the map entry.
std::shared_ptr<ReceiveWait> ReceiveWaits::Get(SOCKET socket, bool selectReadable, int* error)
{
    std::lock_guard lock(m_mutex);
    // Indexing inserts an empty entry for a new socket, which is why the failure paths below erase
    // it again.
    std::shared_ptr<ReceiveWait>& wait = m_waits[socket];
    if (!wait) {
        auto made = std::shared_ptr<ReceiveWait>(new (std::nothrow) ReceiveWait);
        if (!made) {
            m_waits.erase(socket);
            *error = WSA_NOT_ENOUGH_MEMORY;
            return nullptr;
        }
        made->readable.reset(::WSACreateEvent());
        made->stop.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!made->readable.valid() || !made->stop.valid()) {
            *error = static_cast<int>(::GetLastError());
            m_waits.erase(socket);
            return nullptr;
        }
        wait = std::move(made);
    }
    if (selectReadable && !wait->selected) {
        // On failure the entry stays with selected still false, so the next receive tries the
        // association again.
        if (::WSAEventSelect(socket, wait->readable.get(), FD_READ) != 0) {
            *error = ::WSAGetLastError();
            return nullptr;
        }
        wait->selected = true;
    }
    return wait;
}

void ReceiveWaits::Forget(SOCKET socket)
{
    std::lock_guard lock(m_mutex);
    m_waits.erase(socket);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace orvel::sys::win32
