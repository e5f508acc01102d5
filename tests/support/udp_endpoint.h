// SPDX-License-Identifier: MIT
// A test's peer in a lab namespace: a bound UdpSocket of the real OS that
// tells, for every datagram, who sent it and to which address it was sent
// (IP_PKTINFO), so tests can check broadcast and unicast destinations apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/udp_socket.h"

namespace orvel::test {

class NetnsLab;

struct ReceivedDatagram {
    std::vector<std::uint8_t> bytes;
    std::string from;  // sender's address
    std::uint16_t fromPort = 0;
    std::string to;  // destination address in the IP header
};

class UdpEndpoint {
public:
    /// Binds address:port in namespace ns of lab; check Ok().
    UdpEndpoint(NetnsLab& lab, int ns, std::uint16_t port, const std::string& address = "0.0.0.0");
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    bool Ok() const
    {
        return m_socket.valid();
    }
    /// Why the socket could not be made or bound.
    const std::string& Error() const
    {
        return m_error;
    }
    int Fd() const
    {
        return static_cast<int>(m_socket.handle());
    }

    /// The next datagram, or nothing after timeoutMs.
    std::optional<ReceivedDatagram> Receive(int timeoutMs);
    /// Every datagram that arrives until none has come for quietMs.
    std::vector<ReceivedDatagram> ReceiveAll(int quietMs);
    bool SendTo(const std::string& address, std::uint16_t port, const std::vector<std::uint8_t>& bytes);
    bool EnableBroadcast();

private:
    sys::Sys m_os;  // the real one, whatever a test installed as Current()
    sys::UdpSocket m_socket;
    std::string m_error;
};

}  // namespace orvel::test
