// SPDX-License-Identifier: MIT
// The IP Helper's adapter list as our entries, read through a call of
// GetAdaptersInfo's form so that tests can hand in lists of their own.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <functional>
#include <vector>

#include "platform/sys/sys.h"

namespace orvel::sys::win32 {

using AdaptersInfoCall = std::function<ULONG(IP_ADAPTER_INFO* buffer, ULONG* size)>;

/// Appends one entry per IPv4 address; an adapter without one (the list's
/// 0.0.0.0) gives none. A list that grows while it is read is asked for
/// again at its new size. False when the list cannot be read.
bool ReadAdapterAddresses(const AdaptersInfoCall& call, std::vector<AdapterAddress>* out);

}  // namespace orvel::sys::win32
