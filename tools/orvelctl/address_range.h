// SPDX-License-Identifier: MIT
// A network behind a router, given as A.B.C.D/LEN, swept address by address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/config_packet.h"

namespace orvel::ctl {

/// The widest range a sweep takes: 65534 addresses.
inline constexpr int RANGE_PREFIX_MIN = 16;

struct AddressRange {
    Octets network{};  // host bits zero
    int prefix = 32;

    /// How many addresses are asked: every one of a /31 or /32, otherwise all
    /// but the network's own address and its broadcast address.
    std::uint32_t HostCount() const;
    /// The index-th of those, from the lowest up.
    Octets Host(std::uint32_t index) const;
    bool Contains(const Octets& address) const;
    /// "10.90.32.0/24".
    std::string Text() const;
};

/// "A.B.C.D/LEN" with LEN from RANGE_PREFIX_MIN to 32 and no host bits set.
bool ParseAddressRange(std::string_view text, AddressRange* out, std::string* error);

/// The network of prefix length 0..32 that holds the address.
AddressRange RangeOf(const Octets& address, int prefix);

/// Whether the two ranges share an address.
bool Overlap(const AddressRange& a, const AddressRange& b);

}  // namespace orvel::ctl
