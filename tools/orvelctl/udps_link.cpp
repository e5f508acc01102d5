// SPDX-License-Identifier: MIT
#include "udps_link.h"

#include <cstdint>
#include <utility>

#include "net/address_text.h"
#include "net/subnet.h"
#include "net/udps.h"
#include "platform/sys/sys.h"

namespace orvel::ctl {

namespace {

// The table keeps each network as its own address and its broadcast address;
// the host part is the shortest run of low bits that turns one into the other.
bool InNetwork(std::uint32_t local, std::uint32_t broadcast, std::uint32_t address)
{
    for (int bits = 0; bits <= 32; ++bits) {
        const std::uint32_t host = bits == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
        if ((local | host) == broadcast)
            return (address | host) == broadcast;
    }
    return false;
}

// Dotted-quad values hold the first octet in the lowest byte; here it goes
// to the highest, as AddressValue has it.
std::uint32_t FirstOctetHighest(std::int32_t dottedQuad)
{
    const auto v = static_cast<std::uint32_t>(dottedQuad);
    return (v & 0xFFu) << 24 | (v >> 8 & 0xFFu) << 16 | (v >> 16 & 0xFFu) << 8 | v >> 24;
}

// The octets of a dotted-quad value, first octet first.
Octets OctetsOf(std::uint32_t dottedQuad)
{
    return {static_cast<std::uint8_t>(dottedQuad), static_cast<std::uint8_t>(dottedQuad >> 8),
            static_cast<std::uint8_t>(dottedQuad >> 16), static_cast<std::uint8_t>(dottedQuad >> 24)};
}

}  // namespace

bool UdpsLink::Sent(int result)
{
    const UDPs::SendRefusal refusal = m_transport.m_lastRefusal;
    if (refusal.error != 0) {
        SendFailure failure;
        if (refusal.to != 0)
            failure.to = OctetsOf(refusal.to);
        failure.reason = sys::ErrorText(refusal.error);
        m_failure = failure;
    }
    return result == 0;
}

std::optional<SendFailure> UdpsLink::TakeFailure()
{
    return std::exchange(m_failure, std::nullopt);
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
    m_transport.m_lastRefusal = {};
    return Sent(m_transport.SendBroadcastRequest(packet));
}

bool UdpsLink::SendConfig(const Octets& device, const ConfigPacket& packet)
{
    m_transport.m_lastRefusal = {};
    return Sent(m_transport.SendRequest(FormatIpv4(device).c_str(), packet));
}

bool UdpsLink::BroadcastApp(const std::uint8_t* message, std::int32_t length)
{
    m_transport.m_lastRefusal = {};
    return Sent(m_transport.SendAppBroadcast(message, length));
}

bool UdpsLink::OnLocalNetwork(const Octets& address) const
{
    for (int i = 0; i < m_transport.m_nAddrCount; ++i) {
        const std::uint32_t local = FirstOctetHighest(m_transport.m_localAddr[i]);
        const std::uint32_t broadcast = FirstOctetHighest(m_transport.m_bcastAddr[i]);
        if (InNetwork(local, broadcast, AddressValue(address)))
            return true;
    }
    return false;
}

bool UdpsLink::SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length)
{
    m_transport.m_lastRefusal = {};
    return Sent(m_transport.SendAppRequest(FormatIpv4(device).c_str(), message, length));
}

}  // namespace orvel::ctl
