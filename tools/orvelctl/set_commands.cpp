// SPDX-License-Identifier: MIT
#include <string>

#include "net/address_readings.h"
#include "commands.h"
#include "platform/sys/arp_command.h"
#include "platform/sys/sys.h"
#include "protocol/commit_timeline.h"

namespace orvel::ctl {

namespace {

// Carries out the three setting commands through one sequence: each describes its change as a
// Change, and Apply does the rest. Apply checks that the device is ready, sends the request and
// two commits with pauses between them, then asks until an answer from the expected address passes
// the took test. The request, subject and two functions are all that differ between commands, so a
// new setting needs only another Change. If nothing confirms the change, the answers collected
// meanwhile decide which message is printed.
struct Change {
    ConfigPacket request;
    Octets answersAt;     // where the device answers once the change took effect
    std::string subject;  // "IP changed to 10.10.1.50"
    std::function<bool(const DeviceConfig&)> took;
    std::function<std::string(const DeviceConfig&)> reported;  // "CAN speed 500"
};

// The device must be there, alone at its address, and in settings mode
// before anything is sent.
bool ReadyForSetting(Session& session, const Octets& device, int* exitCode)
{
    // On failure the exit code is whatever Locate stored; nothing here sets it.
    const std::optional<FoundDevice> found = Locate(session, device, ": nothing was sent", exitCode);
    if (!found)
        return false;
    if (!InSettingsMode(*found)) {
        const std::string address = FormatIpv4(device);
        session.err() << address << " is in " << ModeName(*found)
                      << " mode: settings can be changed only in settings mode (orvelctl to-settings " << address
                      << ")\n";
        *exitCode = session.NoAnswerExit();
        return false;
    }
    return true;
}

// A stale neighbour entry would send the next unicast to a MAC address the
// device no longer has; forget it with the window's command, without waiting.
void ForgetNeighbour(const Octets& device)
{
    sys::Current().SpawnDetached(ArpFlushArgv(FormatIpv4(device)));
}

int Apply(Session& session, const Octets& device, const Change& change)
{
    int notReady = EXIT_DONE;
    if (!ReadyForSetting(session, device, &notReady))
        return notReady;
    const ConfigPacket commit = MakeConfigRequest(OP_COMMIT);
    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    // Without the request there is nothing to commit, and without a commit
    // nothing to take effect: neither is waited for. One commit that went
    // out can have done it, so the device is asked whether it did.
    if (!session.Sent(session.link().SendConfig(device, change.request))) {
        session.err() << "the request to " << FormatIpv4(device)
                      << " could not be sent (see the messages above): the change did not take effect\n";
        return EXIT_TRANSPORT;
    }
    bool committed = false;
    for (const CommitStep step : ORVELCTL_COMMIT) {
        switch (step) {
        case CommitStep::Pause:
            session.Pause(session.timing().commitPauseMs);
            break;
        case CommitStep::Commit:
            committed = session.Sent(session.link().SendConfig(device, commit)) || committed;
            break;
        case CommitStep::ForgetNeighbour:
            // Behind a router the workstation's entry is the router's, which
            // the change leaves as it is; the router's own entry for the
            // device is the router's to renew.
            if (session.link().OnLocalNetwork(device))
                ForgetNeighbour(device);
            break;
        case CommitStep::ReadEdits:
            break;
        }
    }
    if (!committed) {
        session.err() << "no commit could be sent to " << FormatIpv4(device)
                      << " (see the messages above): the change did not take effect\n";
        return EXIT_TRANSPORT;
    }

    const std::uint64_t mark = session.replies().Mark();
    const int timeoutMs = session.ChangeMs();
    // Unicast at the address to expect, and every other round by broadcast,
    // which reaches the device whatever the workstation's neighbour table
    // holds, where the device is or will be on a local network: behind a
    // router no broadcast of ours arrives.
    const bool broadcast = session.link().OnLocalNetwork(device) || session.link().OnLocalNetwork(change.answersAt);
    const auto confirmed = session.AskUntil(
        timeoutMs,
        [&](Link& link, int round) {
            // The change is under way: whatever of this is refused, asked on.
            session.Sent(link.SendConfig(change.answersAt, query));
            if (broadcast && round % 2 == 0)
                session.Sent(link.BroadcastConfig(query));
            return true;
        },
        [&](const FoundDevice& answer) {
            return answer.hasConfig && answer.ip == change.answersAt && change.took(answer.config);
        });
    if (confirmed) {
        session.out() << change.subject << ": confirmed by the device\n";
        return EXIT_DONE;
    }

    std::optional<DeviceConfig> latest;
    for (const FoundDevice& answer : session.replies().Since(mark))
        if (answer.hasConfig && answer.ip == device)
            latest = answer.config;
    const std::string within = SecondsText(timeoutMs);
    if (latest && device == change.answersAt) {
        session.err() << FormatIpv4(device) << " still reports " << change.reported(*latest) << " after " << within
                      << ": the change did not take effect\n";
    } else {
        session.err() << "no answer from " << FormatIpv4(change.answersAt) << " within " << within
                      << ": the change did not take effect";
        if (latest)
            session.err() << " (" << FormatIpv4(device) << " still answers with its old settings)";
        session.err() << "\n";
    }
    return session.NoAnswerExit();
}

}  // namespace

int RunSetNet(Session& session, const Octets& device, const NetSettings& settings)
{
    if (session.link().OnLocalNetwork(device) && !session.link().OnLocalNetwork(settings.ip))
        session.err() << "note: " << FormatIpv4(settings.ip)
                      << " is on none of this workstation's networks: its answer can come only through a router\n";
    Change change{
        MakeSetNetRequest(settings.ip, settings.mask, settings.gateway),
        settings.ip,
        "IP changed to " + FormatIpv4(settings.ip) + " (mask " + FormatIpv4(settings.mask) + ", gateway " +
            FormatIpv4(settings.gateway) + ")",
        [&](const DeviceConfig& config) { return config.mask == settings.mask && config.gateway == settings.gateway; },
        [](const DeviceConfig& config) {
            return "mask " + FormatIpv4(config.mask) + ", gateway " + FormatIpv4(config.gateway);
        },
    };
    return Apply(session, device, change);
}

int RunSetMac(Session& session, const Octets& device, const MacBytes& mac)
{
    // The IP stays the same while the MAC behind it changes, so this is the case where the
    // neighbour entry for the address goes stale.
    Change change{
        MakeSetMacRequest(mac),
        device,
        "MAC changed to " + FormatMac(mac),
        [&](const DeviceConfig& config) { return config.mac == mac; },
        [](const DeviceConfig& config) { return "MAC " + FormatMac(config.mac); },
    };
    return Apply(session, device, change);
}

int RunSetCan(Session& session, const Octets& device, std::uint8_t canSpeedCode)
{
    // Compares the raw speed code; CanSpeedName serves only the text shown to the operator.
    Change change{
        MakeSetCanSpeedRequest(canSpeedCode),
        device,
        "CAN speed changed to " + CanSpeedName(canSpeedCode),
        [=](const DeviceConfig& config) { return config.canSpeedCode == canSpeedCode; },
        [](const DeviceConfig& config) { return "CAN speed " + CanSpeedName(config.canSpeedCode); },
    };
    return Apply(session, device, change);
}

}  // namespace orvel::ctl
