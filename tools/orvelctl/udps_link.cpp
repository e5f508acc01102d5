// SPDX-License-Identifier: MIT
#include "udps_link.h"

#include <cstdint>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "net/udps.h"

namespace orvel::ctl {

bool UdpsLink::BroadcastConfig(const ConfigPacket& packet)
{
    return m_transport.SendBroadcastRequest(packet) == 0;
}

bool UdpsLink::SendConfig(const Octets& device, const ConfigPacket& packet)
{
    return m_transport.SendRequest(FormatIpv4(device).c_str(), packet) == 0;
}

bool UdpsLink::BroadcastApp(const std::uint8_t* message, std::int32_t length)
{
    return m_transport.SendAppBroadcast(message, length) == 0;
}

bool UdpsLink::OnLocalNetwork(const Octets& address) const
{
    for (int i = 0; i < m_transport.m_nAddrCount; ++i) {
        const Octets local = OctetsOf(static_cast<std::uint32_t>(m_transport.m_localAddr[i]));
        const Octets mask = OctetsOf(static_cast<std::uint32_t>(m_transport.m_localMask[i]));
        if (SameSubnet(address, local, mask))
            return true;
    }
    return false;
}

bool UdpsLink::SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length)
{
    return m_transport.SendAppRequest(FormatIpv4(device).c_str(), message, length) == 0;
}

}  // namespace orvel::ctl
