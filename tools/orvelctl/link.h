// SPDX-License-Identifier: MIT
// The four sends the commands need, so that they run against the real
// transport or against a scripted device in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "address_range.h"

namespace orvel::ctl {

/// A datagram the system would not send.
struct SendFailure {
    std::optional<Octets> to;  // none: no network at all (the broadcast socket could not be made)
    std::string reason;        // the system's own words
};

class Link {
public:
    virtual ~Link() = default;
    /// Each returns false when nothing could be sent.
    virtual bool BroadcastConfig(const ConfigPacket& packet) = 0;
    virtual bool SendConfig(const Octets& device, const ConfigPacket& packet) = 0;
    virtual bool BroadcastApp(const std::uint8_t* message, std::int32_t length) = 0;
    virtual bool SendApp(const Octets& device, const std::uint8_t* message, std::int32_t length) = 0;
    /// What the system refused of the sends since the last take, in order:
    /// all of a send, or each network of a broadcast that it refused; empty
    /// when everything went out. Each refusal is taken once.
    virtual std::vector<SendFailure> TakeFailures() = 0;
    /// How many answers the system has dropped so far (a full receive
    /// buffer); none where it keeps no such count.
    virtual std::optional<std::uint64_t> DroppedAnswers() const = 0;
    /// Whether the address lies on one of the workstation's own networks.
    virtual bool OnLocalNetwork(const Octets& address) const = 0;
    /// The workstation's own networks, the ones searched by broadcast.
    virtual std::vector<AddressRange> LocalNetworks() const = 0;
};

}  // namespace orvel::ctl
