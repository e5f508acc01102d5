// SPDX-License-Identifier: MIT
// A UDP socket bound to one port on every address, that tells which address
// each datagram was sent to and sends from a chosen local address.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::devsim {

struct ReceivedDatagram {
    int length = 0;
    bool truncated = false;
    Octets source{};
    std::uint16_t sourcePort = 0;
    Octets destination{};
};

struct BatchItem {
    Octets to{};
    std::uint16_t port = 0;
    const std::uint8_t* data = nullptr;
    int length = 0;
};

class UdpEndpoint {
public:
    /// Binds INADDR_ANY:port; none with *error = errno on failure.
    static std::optional<UdpEndpoint> Bind(std::uint16_t port, int* error);

    UdpEndpoint(UdpEndpoint&& other) noexcept;
    UdpEndpoint& operator=(UdpEndpoint&& other) noexcept;
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;
    ~UdpEndpoint();

    int Fd() const
    {
        return m_fd;
    }
    std::uint16_t Port() const
    {
        return m_port;
    }

    /// One datagram without blocking; false when none is waiting.
    bool Receive(std::uint8_t* buffer, int size, ReceivedDatagram* out) const;
    /// Sends from local address from; 0 or errno.
    int Send(const Octets& from, const Octets& to, std::uint16_t port, const std::uint8_t* data, int length) const;
    /// Sends every item, blocking while the socket buffer is full; the number sent.
    int SendBatch(const std::vector<BatchItem>& items) const;

private:
    UdpEndpoint(int fd, std::uint16_t port) : m_fd(fd), m_port(port) {}
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

}  // namespace orvel::devsim
