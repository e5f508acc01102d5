// SPDX-License-Identifier: MIT
#include "udps_link.h"

#include <cstdint>
#include <utility>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "net/udps.h"
#include "platform/sys/sys.h"

namespace orvel::ctl {

bool UdpsLink::Sent(int result)
{
    const UDPs::SendRefusals& refusals = m_transport.m_refusals;
    for (std::int32_t i = 0; i < refusals.count; ++i) {
        SendFailure failure;
        if (refusals.list[i].to != 0)
            failure.to = OctetsOf(refusals.list[i].to);
        failure.reason = sys::ErrorText(refusals.list[i].error);
        m_failures.push_back(failure);
    }
    return result == 0;
}

std::vector<SendFailure> UdpsLink::TakeFailures()
{
    return std::exchange(m_failures, {});
}

std::optional<std::uint64_t> UdpsLink::DroppedAnswers() const
{
    std::uint64_t count = 0;
    if (m_transport.ReceiveDrops(&count) != 0)
        return std::nullopt;
    return count;
}

bool UdpsLink::BroadcastConfig(const ConfigPacket& packet)
{
    return Sent(m_transport.SendBroadcastRequest(packet));
}

bool UdpsLink::SendConfig(const Octets& device, const ConfigPacket& packet)
{
    return Sent(m_transport.SendRequest(FormatIpv4(device).c_str(), packet));
}

bool UdpsLink::BroadcastApp(const std::uint8_t* message, std::int32_t length)
{
    return Sent(m_transport.SendAppBroadcast(message, length));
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

std::vector<AddressRange> UdpsLink::LocalNetworks() const
{
    std::vector<AddressRange> networks;
    for (int i = 0; i < m_transport.m_nAddrCount; ++i) {
        const Octets local = OctetsOf(static_cast<std::uint32_t>(m_transport.m_localAddr[i]));
        const Octets mask = OctetsOf(static_cast<std::uint32_t>(m_transport.m_localMask[i]));
        // The system hands out contiguous masks; one with holes is told as a host.
        const int prefix = PrefixOfMask(mask).value_or(32);
        networks.push_back(RangeOf(local, prefix));
    }
    return networks;
}

bool UdpsLink::SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length)
{
    return Sent(m_transport.SendAppRequest(FormatIpv4(device).c_str(), message, length));
}

}  // namespace orvel::ctl
