// SPDX-License-Identifier: MIT
// The adapter list on POSIX: getifaddrs.
#include "platform/sys/posix/interface_address_list.h"
#include "platform/sys/sys.h"

namespace orvel::sys {

bool Sys::AdapterAddresses(std::vector<AdapterAddress>* out)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    posix::ReadAdapterAddresses(list, out);
    ::freeifaddrs(list);
    return true;
}

}  // namespace orvel::sys
