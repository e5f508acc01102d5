// SPDX-License-Identifier: MIT
#include "address_range.h"

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/ipv4_address.h"

namespace orvel::ctl {

namespace {

// Only of a range that parsed: at most a /16.
std::uint32_t Size(int prefix)
{
    return std::uint32_t{1} << (32 - prefix);
}

}  // namespace

std::uint32_t AddressRange::HostCount() const
{
    return prefix >= 31 ? Size(prefix) : Size(prefix) - 2;
}

Octets AddressRange::Host(std::uint32_t index) const
{
    return AddressFromValue(AddressValue(network) + index + (prefix >= 31 ? 0 : 1));
}

bool AddressRange::Contains(const Octets& address) const
{
    return SameSubnet(address, network, MaskOfPrefix(prefix));
}

std::string AddressRange::Text() const
{
    return FormatIpv4(network) + "/" + std::to_string(prefix);
}

bool ParseAddressRange(std::string_view text, AddressRange* out, std::string* error)
{
    const std::size_t slash = text.find('/');
    const std::string quoted = "\"" + std::string(text) + "\"";
    if (slash == std::string_view::npos) {
        *error = quoted + " needs a prefix length: A.B.C.D/LEN, e.g. 10.90.32.0/24";
        return false;
    }
    Octets address{};
    std::string reason;
    if (!ParseIpv4(text.substr(0, slash), &address, &reason)) {
        *error = quoted + ": " + reason;
        return false;
    }
    const std::string_view length = text.substr(slash + 1);
    int prefix = 0;
    bool valid = !length.empty() && length.size() <= 2 && !(length.size() == 2 && length[0] == '0');
    for (char c : length) {
        if (c < '0' || c > '9')
            valid = false;
        else
            prefix = prefix * 10 + (c - '0');
    }
    if (!valid || prefix > 32) {
        *error = quoted + ": the prefix length must be a number from 0 to 32";
        return false;
    }
    if (prefix < RANGE_PREFIX_MIN) {
        *error = quoted + " holds " + std::to_string((1ULL << (32 - prefix)) - 2) +
                 " addresses: a range of at most a /16 (65534 addresses) is searched; give its parts one by one";
        return false;
    }
    const AddressRange range = RangeOf(address, prefix);
    if (range.network != address) {
        *error = quoted + " has host bits set: the network is " + range.Text();
        return false;
    }
    *out = range;
    return true;
}

AddressRange RangeOf(const Octets& address, int prefix)
{
    return AddressRange{AddressFromValue(AddressValue(address) & AddressValue(MaskOfPrefix(prefix))), prefix};
}

bool Overlap(const AddressRange& a, const AddressRange& b)
{
    const int shorter = a.prefix < b.prefix ? a.prefix : b.prefix;
    return SameSubnet(a.network, b.network, MaskOfPrefix(shorter));
}

}  // namespace orvel::ctl
