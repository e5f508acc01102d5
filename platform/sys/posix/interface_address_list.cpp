// SPDX-License-Identifier: MIT
#include "platform/sys/posix/interface_address_list.h"

#include <arpa/inet.h>

namespace orvel::sys::posix {

void ReadAdapterAddresses(const ifaddrs* list, std::vector<AdapterAddress>* out)
{
    // getifaddrs lists one record per address, adapters in the kernel's order.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // Broadcasting from it would go to 255.255.255.255 and make every address local.
        if (in->sin_addr.s_addr == htonl(INADDR_ANY))
            continue;
        char address[INET_ADDRSTRLEN] = {};
        char mask[INET_ADDRSTRLEN] = "0.0.0.0";
        ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
        if (entry->ifa_netmask != nullptr) {
            const auto* m = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
            ::inet_ntop(AF_INET, &m->sin_addr, mask, sizeof mask);
        }
        out->push_back(AdapterAddress{entry->ifa_name, address, mask});
    }
}

}  // namespace orvel::sys::posix
