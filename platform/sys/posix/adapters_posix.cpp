// SPDX-License-Identifier: MIT
// The adapter list on POSIX: getifaddrs.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/sys/sys.h"

namespace orvel::sys {

// Walks the kernel's linked list of interface addresses and appends one entry to out per
// non-loopback IPv4 address, so an adapter with two such addresses appears twice. Entries already
// in out stay.
bool Sys::AdapterAddresses(std::vector<AdapterAddress>* out)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    // getifaddrs lists one record per address, adapters in the kernel's order.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so the null test must come before
        // the family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        char mask[INET_ADDRSTRLEN] = "0.0.0.0";
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
        if (entry->ifa_netmask != nullptr) {
            const auto* m = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
            ::inet_ntop(AF_INET, &m->sin_addr, mask, sizeof mask);
        }
        // The entry copies the texts, since ifa_name points into the list freed below.
        out->push_back(AdapterAddress{entry->ifa_name, address, mask});
    }
    ::freeifaddrs(list);
    return true;
}

}  // namespace orvel::sys
