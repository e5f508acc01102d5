// SPDX-License-Identifier: MIT
// getifaddrs' list as our entries, read from a list the caller holds so that
// tests can hand in lists of their own.
#pragma once

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <vector>

#include "platform/sys/sys.h"

namespace orvel::sys::posix {

/// Appends one entry per IPv4 address of the list but loopback's; an
/// address 0.0.0.0 (an interface without one) gives none.
void ReadAdapterAddresses(const ifaddrs* list, std::vector<AdapterAddress>* out);

}  // namespace orvel::sys::posix
