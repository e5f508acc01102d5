// SPDX-License-Identifier: MIT
// The adapter list on Windows: GetAdaptersInfo of the IP Helper interface.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <memory>

#include "platform/sys/sys.h"
#include "platform/sys/win32/wide_text.h"

namespace orvel::sys {

bool Sys::AdapterAddresses(std::vector<AdapterAddress>* out)
{
    // First without a buffer: only the answer "buffer too small" tells the
    // size the list needs; any other answer leaves the list unread.
    ULONG size = 0;
    if (::GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0)
        return false;
    // IP_ADAPTER_INFO records hold pointers: the buffer must be aligned for them.
    const std::size_t records = (size + sizeof(IP_ADAPTER_INFO) - 1) / sizeof(IP_ADAPTER_INFO);
    const std::unique_ptr<IP_ADAPTER_INFO[]> buffer(new (std::nothrow) IP_ADAPTER_INFO[records]);
    if (!buffer)
        return false;
    if (::GetAdaptersInfo(buffer.get(), &size) != NO_ERROR)
        return false;
    // One entry per address, adapters in the system's order, each adapter's
    // addresses in its own order. The list holds no loopback adapter.
    for (const IP_ADAPTER_INFO* adapter = buffer.get(); adapter != nullptr; adapter = adapter->Next) {
        const std::string name = win32::AnsiToUtf8(adapter->Description);
        for (const IP_ADDR_STRING* address = &adapter->IpAddressList; address != nullptr; address = address->Next)
            out->push_back(AdapterAddress{name, address->IpAddress.String, address->IpMask.String});
    }
    return true;
}

}  // namespace orvel::sys
