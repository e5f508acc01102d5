// SPDX-License-Identifier: MIT
// One of the simulator's two device ports: a UDP socket bound to the port on
// every address, that tells which address each datagram was sent to and
// sends from a chosen local address.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sys/udp_socket.h"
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

class DevicePort {
public:
    /// Binds INADDR_ANY:port; none with *error = errno on failure.
    static std::optional<DevicePort> Bind(std::uint16_t port, int* error);

    int Fd() const
    {
        return static_cast<int>(m_socket.handle());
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
    DevicePort(sys::UdpSocket socket, std::uint16_t port) : m_socket(std::move(socket)), m_port(port) {}
    sys::UdpSocket m_socket;
    std::uint16_t m_port = 0;
};

}  // namespace orvel::devsim
