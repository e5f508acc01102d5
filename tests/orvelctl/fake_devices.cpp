// SPDX-License-Identifier: MIT
#include "fake_devices.h"

#include <cstdio>
#include <utility>

#include "net/address_readings.h"
#include "protocol/app_messages.h"

namespace orvel::ctl::test {

namespace {

// Plays the devices' side of the configuration and application protocols in memory. A send notes
// its text, passes the refusal checks, then acts on the devices it reaches, and their answers
// enter the reply collector before the send returns. The mode flag decides what a device listens
// to: 1 for configuration packets, 0 for application messages. A refused send leaves a failure to
// be taken later. The counters behind "nth broadcast" and "nth send" are not reset, so a script of
// losses or refusals depends on the order of all earlier sends.
std::string Hex(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace

FakeDevice SettingsDevice(Octets ip, std::uint8_t canCode)
{
    FakeDevice device;
    device.config.ip = ip;
    device.config.mac = {0x02, 0x00, ip[0], ip[1], ip[2], ip[3]};
    device.config.mask = {255, 255, 255, 0};
    device.config.gateway = {ip[0], ip[1], ip[2], 1};
    device.config.canSpeedCode = canCode;
    device.config.modeFlag = 1;
    return device;
}

FakeDevice AppDevice(Octets ip)
{
    FakeDevice device = SettingsDevice(ip);
    device.config.modeFlag = 0;
    return device;
}

bool FakeDevices::BroadcastConfig(const ConfigPacket& packet)
{
    Note("config broadcast " + Hex(packet[0]));
    if (BroadcastRefused())
        return false;
    // Counts the broadcasts that were not refused, whatever their opcode: a set or a commit uses
    // up an entry of dropsPerBroadcast just as a query does. Past the end of that list nothing is
    // lost.
    const std::size_t nth = m_configBroadcasts++;
    const std::size_t lose = nth < dropsPerBroadcast.size() ? static_cast<std::size_t>(dropsPerBroadcast[nth]) : 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!OnLocalNetwork(devices[i].config.ip))
            continue;
        // The position in the whole list decides: with 3 devices and a loss of 1, only index 2
        // satisfies 2 + 1 >= 3. Sets and commits still reach the device.
        if (i + lose >= devices.size() && packet[0] == OP_GET_CONFIG) {
            if (dropped)
                ++*dropped;
            continue;
        }
        Act(devices[i], packet);
    }
    return true;
}

bool FakeDevices::SendConfig(const Octets& to, const ConfigPacket& packet)
{
    if (Refused(NoteUnicast("config " + FormatIpv4(to) + " " + Hex(packet[0]), to), to))
        return false;
    // The receivers are collected before one of them acts, so a commit that changes an address
    // cannot alter who gets this packet.
    for (FakeDevice* device : Reached(to))
        Act(*device, packet);
    return true;
}

// The pointers lead into the devices vector, so it must not grow or shrink while they are in use.
std::vector<FakeDevice*> FakeDevices::Reached(const Octets& to)
{
    std::vector<FakeDevice*> reached;
    const bool directed = forwardsBroadcasts && to[3] == 255 && !OnLocalNetwork(to);
    for (FakeDevice& device : devices) {
        const Octets& ip = device.config.ip;
        if (directed && ip[0] == to[0] && ip[1] == to[1] && ip[2] == to[2]) {
            reached.push_back(&device);
        } else if (ip == to) {
            // A unicast reaches one MAC address: of devices sharing an address, the first.
            reached.push_back(&device);
            break;
        }
    }
    return reached;
}

void FakeDevices::Announce(const FakeDevice& device)
{
    if (device.config.modeFlag != 0 || device.silent)
        return;
    const AppAnnounceMessage announce = EncodeAppAnnounce(AppAnnounce{device.config.ip});
    m_replies.OnAppAnnounce(announce.data(), APP_ANNOUNCE_MIN_SIZE);
}

bool FakeDevices::BroadcastApp(const std::uint8_t* message, std::int32_t length)
{
    Note("app broadcast " + Hex(message[0]));
    if (BroadcastRefused())
        return false;
    if (length == APP_DISCOVER_SIZE && message[0] == MSG_APP_DISCOVER)
        for (const FakeDevice& device : devices)
            if (OnLocalNetwork(device.config.ip))
                Announce(device);
    // The crowd's answers as one receive batch: a test sees only what was passed on.
    m_replies.OnBatchEnd(ReplySink::Channel::App);
    return true;
}

bool FakeDevices::SendApp(const Octets& to, const std::uint8_t* message, std::int32_t length)
{
    if (Refused(NoteUnicast("app " + FormatIpv4(to) + " " + Hex(message[0]), to), to))
        return false;
    for (FakeDevice* device : Reached(to)) {
        // A mode change works by unicast only; BroadcastApp passes over this message.
        if (device->config.modeFlag == 0 && !device->ignoreModeChanges && length == 1 &&
            message[0] == MSG_APP_TO_SETTINGS)
            device->config.modeFlag = 1;
        if (length == APP_DISCOVER_SIZE && message[0] == MSG_APP_DISCOVER)
            Announce(*device);
    }
    m_replies.OnBatchEnd(ReplySink::Channel::App);
    return true;
}

bool FakeDevices::NoteUnicast(const std::string& text, const Octets& to)
{
    Note(text);
    const std::string nth = text + "#" + std::to_string(++m_times[text]);
    return std::find(unreachable.begin(), unreachable.end(), to) != unreachable.end() ||
           std::find(refusedSends.begin(), refusedSends.end(), nth) != refusedSends.end();
}

bool FakeDevices::BroadcastRefused()
{
    // With broadcastsBeforeRefusal at 1, the first broadcast compares 0 >= 1 and passes, the
    // second 1 >= 1 and is refused. While failBroadcasts is set the count stands still, because ||
    // stops at its left side.
    return Refused(failBroadcasts || m_broadcasts++ >= broadcastsBeforeRefusal, Octets{10, 0, 0, 255});
}

bool FakeDevices::Refused(bool refuse, std::optional<Octets> to)
{
    if (refuse)
        m_failures.push_back(SendFailure{to, refusal});
    return refuse;
}

std::optional<std::uint64_t> FakeDevices::DroppedAnswers() const
{
    return dropped;
}

std::vector<SendFailure> FakeDevices::TakeFailures()
{
    // Leaves the list empty, so a failure is handed out once.
    return std::exchange(m_failures, {});
}

bool FakeDevices::OnLocalNetwork(const Octets& address) const
{
    return address[0] == localNetwork[0] && address[1] == localNetwork[1] && address[2] == localNetwork[2];
}

std::vector<AddressRange> FakeDevices::LocalNetworks() const
{
    return {AddressRange{{localNetwork[0], localNetwork[1], localNetwork[2], 0}, 24}};
}

std::vector<std::string> FakeDevices::Sent() const
{
    return m_sent;
}

void FakeDevices::Act(FakeDevice& device, const ConfigPacket& packet)
{
    // In application mode even a commit is ignored, and a staged set stays staged.
    if (device.config.modeFlag != 1)
        return;
    switch (packet[0]) {
    case OP_GET_CONFIG:
        Answer(device);
        break;
    case OP_SET_MAC:
    case OP_SET_NET:
    case OP_SET_CAN_SPEED:
        if (!device.ignoreSets) {
            // There is one slot: a second set before the commit replaces the first. No answer is
            // sent, so the effect shows only in a later query.
            device.staged = packet;
            device.hasStaged = true;
        }
        break;
    case OP_COMMIT:
        if (!device.hasStaged)
            break;
        // Cleared before the set is applied, so a repeated commit changes nothing.
        device.hasStaged = false;
        if (device.staged[0] == OP_SET_MAC)
            device.config.mac = DecodeSetMacRequest(device.staged);
        if (device.staged[0] == OP_SET_NET) {
            const NetSettings net = DecodeSetNetRequest(device.staged);
            device.config.ip = net.ip;
            device.config.mask = net.mask;
            device.config.gateway = net.gateway;
        }
        if (device.staged[0] == OP_SET_CAN_SPEED)
            device.config.canSpeedCode = DecodeSetCanSpeedRequest(device.staged);
        break;
    case OP_TO_APP:
        if (!device.ignoreModeChanges)
            device.config.modeFlag = 0;
        break;
    default:
        break;
    }
}

void FakeDevices::Answer(const FakeDevice& device)
{
    if (device.silent)
        return;
    const ConfigPacket reply = EncodeConfigReply(device.config);
    m_replies.OnConfigDatagram(reply.data(), CONFIG_PACKET_SIZE);
    // A batch of its own for each configuration answer, whereas application answers share one
    // batch per send.
    m_replies.OnBatchEnd(ReplySink::Channel::Boot);
}

void FakeDevices::Note(const std::string& text)
{
    m_sent.push_back(text);
    m_sys.Note(text);
}

}  // namespace orvel::ctl::test
