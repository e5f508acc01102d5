// SPDX-License-Identifier: MIT
#include "platform/sys/win32/adapter_info_list.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/sys/win32/wide_text.h"

namespace orvel::sys::win32 {

namespace {

// An adapter added between sizing and filling makes the fill answer "too
// small" with the new size; a list that keeps growing past this many asks is
// not read.
constexpr int kReadAttempts = 8;

void AppendEntries(const IP_ADAPTER_INFO* list, std::vector<AdapterAddress>* out)
{
    // One entry per address, adapters in the system's order, each adapter's
    // addresses in its own order. The list holds no loopback adapter.
    for (const IP_ADAPTER_INFO* adapter = list; adapter != nullptr; adapter = adapter->Next) {
        const std::string name = AnsiToUtf8(adapter->Description);
        for (const IP_ADDR_STRING* address = &adapter->IpAddressList; address != nullptr; address = address->Next) {
            // What the list says of an adapter that has no IPv4 address: it
            // would broadcast to 255.255.255.255 and make every address local.
            if (std::strcmp(address->IpAddress.String, "0.0.0.0") == 0)
                continue;
            out->push_back(AdapterAddress{name, address->IpAddress.String, address->IpMask.String});
        }
    }
}

}  // namespace

bool ReadAdapterAddresses(const AdaptersInfoCall& call, std::vector<AdapterAddress>* out)
{
    // First without a buffer: only the answer "buffer too small" tells the
    // size the list needs.
    std::unique_ptr<IP_ADAPTER_INFO[]> buffer;
    ULONG size = 0;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const ULONG answer = call(buffer.get(), &size);
        if (answer == NO_ERROR && buffer) {
            AppendEntries(buffer.get(), out);
            return true;
        }
        if (answer == ERROR_NO_DATA)
            return true;  // no adapter at all
        if (answer != ERROR_BUFFER_OVERFLOW || size == 0)
            return false;
        // IP_ADAPTER_INFO records hold pointers: the buffer must be aligned for them.
        const std::size_t records = (size + sizeof(IP_ADAPTER_INFO) - 1) / sizeof(IP_ADAPTER_INFO);
        buffer.reset(new (std::nothrow) IP_ADAPTER_INFO[records]);
        if (!buffer)
            return false;
        size = static_cast<ULONG>(records * sizeof(IP_ADAPTER_INFO));
    }
    return false;
}

}  // namespace orvel::sys::win32
