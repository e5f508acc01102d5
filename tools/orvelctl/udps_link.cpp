// SPDX-License-Identifier: MIT
#include "udps_link.h"

#include "address_text.h"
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

bool UdpsLink::SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length)
{
    return m_transport.SendAppRequest(FormatIpv4(device).c_str(), message, length) == 0;
}

}  // namespace orvel::ctl
