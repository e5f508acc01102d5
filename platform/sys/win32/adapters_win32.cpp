// SPDX-License-Identifier: MIT
// The adapter list on Windows: GetAdaptersInfo of the IP Helper interface.
#include "platform/sys/sys.h"
#include "platform/sys/win32/adapter_info_list.h"

namespace orvel::sys {

bool Sys::AdapterAddresses(std::vector<AdapterAddress>* out)
{
    return win32::ReadAdapterAddresses(&::GetAdaptersInfo, out);
}

}  // namespace orvel::sys
