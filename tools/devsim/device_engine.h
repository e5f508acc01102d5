// SPDX-License-Identifier: MIT
// The devices of one simulator process as a pure state machine: a datagram
// (or the passing of time) goes in, the replies to send, the addresses to
// move and the new state come out. No socket, no clock: the caller passes
// the time, so tests run it in virtual time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device_request.h"
#include "protocol/config_packet.h"
#include "sim_device.h"

namespace orvel::devsim {

enum class Channel : std::uint8_t {
    Boot,  // settings mode, device port 50026
    App,   // application mode, device port 50024
};

struct Incoming {
    Channel channel = Channel::Boot;
    Octets source{};
    std::uint16_t sourcePort = 0;
    Octets destination{};  // the address the datagram was sent to
    const std::uint8_t* data = nullptr;
    int length = 0;
    bool truncated = false;  // longer than the receive buffer
};

struct Outgoing {
    int device = -1;
    Octets from{};  // the device's address: the reply's source
    Octets to{};
    std::uint16_t port = 0;
    std::vector<std::uint8_t> bytes;
    std::string meaning;
};

/// A committed IP address (or prefix) change that the interface must follow.
struct AddressMove {
    int device = -1;
    Octets oldIp{};
    int oldPrefix = 0;
    Octets newIp{};
    int newPrefix = 0;
    bool dropOld = true;  // false while another device still uses the old address
};

/// The scale mode's answer: count replies from distinct addresses.
struct CrowdBurst {
    Channel channel = Channel::Boot;
    Octets destination{};  // what the query was sent to
    Octets to{};
    std::uint16_t port = 0;
    int count = 0;
};

struct Outcome {
    std::string meaning;  // the received datagram and what became of it
    std::vector<Outgoing> replies;
    std::vector<AddressMove> moves;
    std::optional<CrowdBurst> crowd;
    bool stateChanged = false;
};

struct Timing {
    std::int64_t toAppDelayMs = 0;
    std::int64_t toSettingsDelayMs = 1500;
};

/// Datagrams dropped before any device looked at them, by reason.
struct ProcessCounters {
    std::uint64_t received = 0;
    std::uint64_t badLength = 0;
    std::uint64_t badOpcode = 0;
    std::uint64_t badFrame = 0;
    std::uint64_t badValue = 0;
    std::uint64_t notAddressed = 0;  // well-formed, but sent to no device's address
    std::uint64_t crowdBursts = 0;
};

class DeviceEngine {
public:
    DeviceEngine(std::vector<SimDevice> devices, Timing timing, int crowdCount = 0);

    Outcome Receive(const Incoming& datagram, std::int64_t nowMs);
    /// Carries out every mode change that is due at nowMs.
    Outcome Tick(std::int64_t nowMs);
    /// When the next mode change is due, if one is pending.
    std::optional<std::int64_t> NextDeadline() const;

    const std::vector<SimDevice>& Devices() const
    {
        return m_devices;
    }
    const ProcessCounters& Counters() const
    {
        return m_counters;
    }
    int CrowdCount() const
    {
        return m_crowdCount;
    }

private:
    bool IsAddressedTo(const SimDevice& device, const Octets& destination) const;
    void Act(int index, const DeviceRequest& request, const Incoming& datagram, std::int64_t nowMs, Outcome* outcome);
    void Commit(int index, Outcome* outcome);
    void StartModeChange(int index, Mode to, std::int64_t delayMs, std::int64_t nowMs, Outcome* outcome);
    Outgoing Reply(int index, const Incoming& datagram, std::uint16_t port, std::vector<std::uint8_t> bytes,
                   std::string meaning);

    std::vector<SimDevice> m_devices;
    Timing m_timing;
    int m_crowdCount;
    ProcessCounters m_counters;
};

}  // namespace orvel::devsim
