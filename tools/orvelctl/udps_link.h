// SPDX-License-Identifier: MIT
// Link over the configurator's own transport.
#pragma once

#include "link.h"

namespace orvel {
// Adapts the transport to the Link interface, so that commands can send and test addresses without
// knowing UDPs; a forward declaration is enough because only a reference is held.
class UDPs;
}

namespace orvel::ctl {

class UdpsLink : public Link {
public:
    // The transport is not owned and must outlive this link.
    explicit UdpsLink(UDPs& transport) : m_transport(transport) {}

    bool BroadcastConfig(const ConfigPacket& packet) override;
    bool SendConfig(const Octets& device, const ConfigPacket& packet) override;
    bool BroadcastApp(const std::uint8_t* message, std::int32_t length) override;
    bool SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length) override;
    std::vector<SendFailure> TakeFailures() override;
    std::optional<std::uint64_t> DroppedAnswers() const override;
    bool OnLocalNetwork(const Octets& address) const override;
    std::vector<AddressRange> LocalNetworks() const override;

private:
    // The result of one send, with what the transport was refused in it.
    bool Sent(int result);

    UDPs& m_transport;
    std::vector<SendFailure> m_failures;
};

}  // namespace orvel::ctl
