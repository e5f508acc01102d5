// SPDX-License-Identifier: MIT
// A Link to scripted devices that answer at once, on the caller's thread, the
// way the simulator would: settings-mode devices answer configuration
// queries, application-mode devices the discovery broadcast; a set is staged
// and takes effect at the next commit. A unicast reaches only the first of
// the devices that share an address, a broadcast all of them on the local
// network; devices elsewhere are behind a router, which forwards unicasts
// and, when told to, directed broadcasts to a /24. Every send is
// noted on the FakeSys timeline, so a test sees sends, pauses and process
// starts in one order.
#pragma once

#include <algorithm>
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fake_sys.h"
#include "link.h"
#include "reply_collector.h"

namespace orvel::ctl::test {

struct FakeDevice {
    DeviceConfig config;  // config.ip is its address, config.modeFlag its mode
    bool ignoreSets = false;
    bool silent = false;             // answers nothing at all
    bool ignoreModeChanges = false;  // stays in its mode whatever it is told
    ConfigPacket staged{};
    bool hasStaged = false;
};

FakeDevice SettingsDevice(Octets ip, std::uint8_t canCode = 28);
FakeDevice AppDevice(Octets ip);

class FakeDevices : public Link {
public:
    FakeDevices(ReplyCollector& replies, orvel::test::FakeSys& sys) : m_replies(replies), m_sys(sys) {}

    std::vector<FakeDevice> devices;
    std::vector<Octets> unreachable;                 // every send to these is refused
    bool failBroadcasts = false;                     // every broadcast is refused
    std::size_t broadcastsBeforeRefusal = SIZE_MAX;  // of either kind, then each is refused
    // Single sends refused, by their note and which time it is made: "config
    // 10.0.0.5 AD#2" is the second commit to 10.0.0.5.
    std::vector<std::string> refusedSends;
    std::string refusal = "Network is unreachable";  // the system's reason
    // The system's drop count (none: it keeps none), and how many answers
    // the nth configuration broadcast loses, the last devices' (then counted).
    std::optional<std::uint64_t> dropped = 0;
    std::vector<int> dropsPerBroadcast;
    Octets localNetwork{10, 0, 0, 0};  // the workstation's one network, a /24
    bool forwardsBroadcasts = false;   // the router hands on x.y.z.255 to its /24

    bool BroadcastConfig(const ConfigPacket& packet) override;
    bool SendConfig(const Octets& to, const ConfigPacket& packet) override;
    bool BroadcastApp(const std::uint8_t* message, std::int32_t length) override;
    bool SendApp(const Octets& to, const std::uint8_t* message, std::int32_t length) override;
    std::vector<SendFailure> TakeFailures() override;
    std::optional<std::uint64_t> DroppedAnswers() const override;
    bool OnLocalNetwork(const Octets& address) const override;
    std::vector<AddressRange> LocalNetworks() const override;

    /// The notes of the sends, e.g. "config 10.0.0.5 A4" or "app broadcast 10".
    std::vector<std::string> Sent() const;

private:
    void Act(FakeDevice& device, const ConfigPacket& packet);
    void Announce(const FakeDevice& device);
    // The devices a datagram to the address reaches: none, one, or a
    // forwarded directed broadcast's whole /24.
    std::vector<FakeDevice*> Reached(const Octets& to);
    void Answer(const FakeDevice& device);
    void Note(const std::string& text);
    // Notes the send; true when it is to be refused.
    bool NoteUnicast(const std::string& text, const Octets& to);
    // False, with the refusal to take, when the send fails.
    bool Refused(bool refuse, std::optional<Octets> to);
    bool BroadcastRefused();

    ReplyCollector& m_replies;
    orvel::test::FakeSys& m_sys;
    std::vector<std::string> m_sent;
    std::vector<SendFailure> m_failures;
    std::size_t m_configBroadcasts = 0;
    std::size_t m_broadcasts = 0;
    std::map<std::string, int> m_times;  // by note
};

}  // namespace orvel::ctl::test
