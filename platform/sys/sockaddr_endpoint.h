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

namespace orvel::sys {

// A dotted-quad value holds the first octet in its lowest byte; s_addr holds
// it first in memory. Built octet by octet so that neither host order matters.
inline in_addr ToInAddr(std::uint32_t dottedQuad)
{
    in_addr out{};
    const std::uint8_t octets[4] = {static_cast<std::uint8_t>(dottedQuad), static_cast<std::uint8_t>(dottedQuad >> 8),
                                    static_cast<std::uint8_t>(dottedQuad >> 16),
                                    static_cast<std::uint8_t>(dottedQuad >> 24)};
    std::memcpy(&out.s_addr, octets, sizeof octets);
    return out;
}

inline std::uint32_t FromInAddr(const in_addr& address)
{
    std::uint8_t octets[4] = {};
    std::memcpy(octets, &address.s_addr, sizeof octets);
    return static_cast<std::uint32_t>(octets[0] | octets[1] << 8 | octets[2] << 16 | octets[3] << 24);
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
