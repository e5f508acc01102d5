// SPDX-License-Identifier: MIT
#include "device_engine.h"

#include <utility>

#include "device_replies.h"
#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/ports.h"

namespace orvel::devsim {
namespace {

const Octets LIMITED_BROADCAST{255, 255, 255, 255};

// True when both comparisons agree: settings mode goes with the boot channel, and any other mode
// with the other channel.
bool ServesChannel(Mode mode, Channel channel)
{
    return (mode == Mode::Settings) == (channel == Channel::Boot);
}

void CountBad(BadReason reason, ProcessCounters* counters)
{
    switch (reason) {
    case BadReason::Length:
        ++counters->badLength;
        break;
    case BadReason::Opcode:
        ++counters->badOpcode;
        break;
    case BadReason::Frame:
        ++counters->badFrame;
        break;
    case BadReason::Value:
        ++counters->badValue;
        break;
    case BadReason::None:
        break;
    }
}

bool IsSet(RequestKind kind)
{
    return kind == RequestKind::SetMac || kind == RequestKind::SetNet || kind == RequestKind::SetCanSpeed ||
           kind == RequestKind::Commit;
}

}  // namespace

DeviceEngine::DeviceEngine(std::vector<SimDevice> devices, Timing timing, int crowdCount)
    : m_devices(std::move(devices)), m_timing(timing), m_crowdCount(crowdCount)
{
}

// Uses the device's present address and mask, so after a commit the new network settings decide
// about the very next datagram.
bool DeviceEngine::IsAddressedTo(const SimDevice& device, const Octets& destination) const
{
    return destination == device.net.ip || destination == LIMITED_BROADCAST ||
           destination == DirectedBroadcast(device.net.ip, device.net.mask);
}

// Parses the datagram for its channel, offers it to every device it is addressed to, and then
// decides about the crowd. Nothing is sent from here: replies, address moves and the crowd burst
// are returned in the outcome for the caller to carry out.
Outcome DeviceEngine::Receive(const Incoming& datagram, std::int64_t nowMs)
{
    // Counted before parsing, so the total includes the datagrams rejected as bad.
    ++m_counters.received;
    const DeviceRequest request = datagram.channel == Channel::Boot
                                      ? ParseBootRequest(datagram.data, datagram.length, datagram.truncated)
                                      : ParseAppRequest(datagram.data, datagram.length, datagram.truncated);
    Outcome outcome;
    outcome.meaning = request.meaning;
    // A bad request ends here, before the loop, so it changes no device and none of the devices'
    // own counters.
    if (request.kind == RequestKind::Bad) {
        CountBad(request.bad, &m_counters);
        outcome.meaning += "; ignored, bad " + std::string(BadReasonName(request.bad));
        outcome.stateChanged = true;  // the counters are part of the dump
        return outcome;
    }

    bool addressed = false;
    for (int i = 0; i < static_cast<int>(m_devices.size()); ++i) {
        SimDevice& device = m_devices[i];
        if (!IsAddressedTo(device, datagram.destination))
            continue;
        // Set before the mode is checked. A device in the wrong mode was still addressed, so the
        // datagram counts as wrongMode there and not as notAddressed.
        addressed = true;
        if (!ServesChannel(device.mode, datagram.channel)) {
            ++device.counters.wrongMode;
            outcome.meaning += "; " + FormatIpv4(device.net.ip) + " ignores it in " + ModeName(device.mode) + " mode";
            outcome.stateChanged = true;
            continue;
        }
        Act(i, request, datagram, nowMs, &outcome);
    }

    // The crowd answers only these two queries, and whether it does is independent of the single
    // devices. When it does, a datagram that matched no device is not counted as notAddressed.
    const bool crowdAnswers =
        m_crowdCount > 0 && (request.kind == RequestKind::GetConfig || request.kind == RequestKind::AppDiscover);
    if (crowdAnswers) {
        const bool boot = datagram.channel == Channel::Boot;
        // Only describes the burst. The reply port follows the channel the query came in on.
        outcome.crowd = CrowdBurst{datagram.channel, datagram.destination, datagram.source,
                                   boot ? PORT_BOOT_HOST : PORT_APP_HOST, m_crowdCount};
        ++m_counters.crowdBursts;
        outcome.stateChanged = true;
    } else if (!addressed) {
        ++m_counters.notAddressed;
        outcome.meaning += "; addressed to no device";
        outcome.stateChanged = true;
    }
    return outcome;
}

void DeviceEngine::Act(int index, const DeviceRequest& request, const Incoming& datagram, std::int64_t nowMs,
                       Outcome* outcome)
{
    SimDevice& device = m_devices[index];
    ++device.counters.received;
    outcome->stateChanged = true;
    const std::string who = FormatIpv4(device.net.ip);

    // Checked before anything is staged. A commit counts as a set here, so such a device keeps its
    // values, while it still answers queries and changes its mode.
    if (device.ignoreSets && IsSet(request.kind)) {
        ++device.counters.ignoredSets;
        outcome->meaning += "; " + who + " ignores it (ignore-sets)";
        return;
    }

    switch (request.kind) {
    case RequestKind::GetConfig: {
        const ConfigPacket reply = MakeConfigReply(device);
        outcome->replies.push_back(
            Reply(index, datagram, PORT_BOOT_HOST, {reply.begin(), reply.end()}, "configuration reply of " + who));
        break;
    }
    case RequestKind::Presence: {
        const ConfigPacket reply = EncodePresenceReply(device.net.ip);
        outcome->replies.push_back(
            Reply(index, datagram, PORT_BOOT_HOST, {reply.begin(), reply.end()}, "presence reply of " + who));
        break;
    }
    case RequestKind::SetMac:
        // Set requests only fill the staged values. They take effect together with Commit, and a
        // later request of the same kind replaces the earlier one.
        device.stagedMac = request.mac;
        outcome->meaning += "; " + who + " staged the MAC";
        break;
    case RequestKind::SetNet:
        device.stagedNet = request.net;
        outcome->meaning += "; " + who + " staged the network settings";
        break;
    case RequestKind::SetCanSpeed:
        device.stagedCanSpeed = request.canSpeedCode;
        outcome->meaning += "; " + who + " staged the CAN speed";
        break;
    case RequestKind::Commit:
        Commit(index, outcome);
        break;
    case RequestKind::ToApp:
        StartModeChange(index, Mode::App, m_timing.toAppDelayMs, nowMs, outcome);
        break;
    case RequestKind::AppDiscover:
        outcome->replies.push_back(
            Reply(index, datagram, PORT_APP_HOST, MakeAnnounceFrame(device.net.ip), "announcement of " + who));
        break;
    case RequestKind::AppToSettings:
        StartModeChange(index, Mode::Settings, m_timing.toSettingsDelayMs, nowMs, outcome);
        break;
    case RequestKind::Bad:
        break;
    }
}

void DeviceEngine::Commit(int index, Outcome* outcome)
{
    SimDevice& device = m_devices[index];
    // Taken before the settings are applied, so the message names the device by the address the
    // commit was sent to.
    const std::string who = FormatIpv4(device.net.ip);
    if (!device.HasStaged()) {
        ++device.counters.emptyCommits;
        outcome->meaning += "; " + who + " had nothing staged";
        return;
    }
    ++device.counters.commits;
    std::string applied;
    if (device.stagedMac) {
        device.mac = *device.stagedMac;
        applied += " mac=" + FormatMac(device.mac);
    }
    if (device.stagedCanSpeed) {
        device.canSpeedCode = *device.stagedCanSpeed;
        applied += " can=" + std::to_string(device.canSpeedCode);
    }
    if (device.stagedNet) {
        // The old settings are kept, since the move needs both the address to leave and the one to
        // take.
        const NetSettings old = device.net;
        device.net = *device.stagedNet;
        applied += " ip=" + FormatIpv4(device.net.ip) + " mask=" + FormatIpv4(device.net.mask) +
                   " gw=" + FormatIpv4(device.net.gateway);
        // A change of the gateway alone touches neither address nor mask and makes no move.
        if (old.ip != device.net.ip || old.mask != device.net.mask) {
            AddressMove move{index,
                             old.ip,
                             PrefixOfMask(old.mask).value_or(32),
                             device.net.ip,
                             PrefixOfMask(device.net.mask).value_or(32),
                             true};
            for (const SimDevice& other : m_devices)
                if (&other != &device && other.net.ip == old.ip)
                    move.dropOld = false;
            outcome->moves.push_back(move);
        }
    }
    // Everything staged is used up, so a second commit right after this one counts as empty.
    device.DropStaged();
    outcome->meaning += "; " + who + " committed" + applied;
}

void DeviceEngine::StartModeChange(int index, Mode to, std::int64_t delayMs, std::int64_t nowMs, Outcome* outcome)
{
    SimDevice& device = m_devices[index];
    const std::string who = FormatIpv4(device.net.ip);
    // Without a delay the mode changes on the spot. A change still pending is cancelled, or it
    // would later override this one.
    if (delayMs <= 0) {
        device.mode = to;
        device.pending.reset();
        device.DropStaged();
        outcome->meaning += "; " + who + " is now in " + ModeName(to) + " mode";
        return;
    }
    // A repeated request does not push the change further out.
    if (!device.pending || device.pending->to != to)
        device.pending = PendingModeChange{to, nowMs + delayMs};
    outcome->meaning +=
        "; " + who + " goes to " + ModeName(to) + " mode in " + std::to_string(device.pending->dueMs - nowMs) + " ms";
}

// Carries out the mode changes that have come due, including one due exactly now. Values staged
// but not committed are lost with the change, just as in an immediate one.
Outcome DeviceEngine::Tick(std::int64_t nowMs)
{
    Outcome outcome;
    for (SimDevice& device : m_devices) {
        if (!device.pending || device.pending->dueMs > nowMs)
            continue;
        device.mode = device.pending->to;
        device.pending.reset();
        device.DropStaged();
        outcome.stateChanged = true;
        if (!outcome.meaning.empty())
            outcome.meaning += "; ";
        outcome.meaning += FormatIpv4(device.net.ip) + " is now in " + ModeName(device.mode) + " mode";
    }
    return outcome;
}

// The earliest due time among the pending changes, or none when nothing is pending. It can lie in
// the past until Tick has been called.
std::optional<std::int64_t> DeviceEngine::NextDeadline() const
{
    std::optional<std::int64_t> next;
    for (const SimDevice& device : m_devices)
        if (device.pending && (!next || device.pending->dueMs < *next))
            next = device.pending->dueMs;
    return next;
}

Outgoing DeviceEngine::Reply(int index, const Incoming& datagram, std::uint16_t port, std::vector<std::uint8_t> bytes,
                             std::string meaning)
{
    // Counts the reply when it is built, not when it goes out, so every call must lead to one
    // queued reply.
    ++m_devices[index].counters.sent;
    // The reply goes back to the sender's address, but to the port the caller names for the
    // channel. It leaves from the address the device has at this moment.
    return Outgoing{index, m_devices[index].net.ip, datagram.source, port, std::move(bytes), std::move(meaning)};
}

}  // namespace orvel::devsim
