// SPDX-License-Identifier: MIT
// Between the seam's Ipv4Endpoint and the socket API's sockaddr_in, which has
// the same fields on POSIX and Windows. Private to the backends.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <cstdint>
#include <cstring>

#include "platform/sys/sys.h"
#include "protocol/ipv4_address.h"

namespace orvel::sys {

// s_addr holds the first octet first in memory; copied octet by octet so
// that neither host order matters.
inline in_addr ToInAddr(std::uint32_t dottedQuad)
{
    in_addr out{};
    const Octets octets = OctetsOf(dottedQuad);
    std::memcpy(&out.s_addr, octets.data(), octets.size());
    return out;
}

inline std::uint32_t FromInAddr(const in_addr& address)
{
    Octets octets{};
    std::memcpy(octets.data(), &address.s_addr, octets.size());
    return DottedQuadOf(octets);
}

inline sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(endpoint.port);
    out.sin_addr = ToInAddr(endpoint.address);
    return out;
}

inline Ipv4Endpoint FromSockaddr(const sockaddr_in& address)
{
    return Ipv4Endpoint{FromInAddr(address.sin_addr), ntohs(address.sin_port)};
}

}  // namespace orvel::sys
