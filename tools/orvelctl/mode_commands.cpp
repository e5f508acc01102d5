// SPDX-License-Identifier: MIT
#include "net/address_readings.h"
#include "commands.h"
#include "protocol/app_messages.h"

namespace orvel::ctl {

namespace {

// Nothing is sent to a device that does not answer, nor to one whose address
// another device shares, nor to one that is in the wanted mode already.
std::optional<int> Precheck(Session& session, const Octets& device, bool wantSettings)
{
    int exitCode = EXIT_DONE;
    const std::optional<FoundDevice> found = Locate(session, device, ": nothing was sent", &exitCode);
    if (!found)
        return exitCode;
    // Being in the wanted mode already counts as success, so repeating a switch command does no
    // harm to the exit code.
    if (InSettingsMode(*found) == wantSettings) {
        session.out() << FormatIpv4(device) << " is already in " << ModeName(*found) << " mode\n";
        return EXIT_DONE;
    }
    // No value means "go ahead". Both callers return at once on an exit code, so this is the only
    // way to a send.
    return std::nullopt;
}

// The timeout must be the one the wait used, as the message quotes it; both callers keep it in a
// variable for that.
int Report(Session& session, const Octets& device, bool confirmed, const char* mode, int timeoutMs)
{
    if (confirmed) {
        session.out() << FormatIpv4(device) << " switched to " << mode << " mode: confirmed by the device\n";
        return EXIT_DONE;
    }
    session.err() << "no answer from " << FormatIpv4(device) << " in " << mode << " mode within "
                  << SecondsText(timeoutMs) << ": the change did not take effect\n";
    return session.NoAnswerExit();
}

}  // namespace

int RunToApp(Session& session, const Octets& device)
{
    if (const auto done = Precheck(session, device, false))
        return *done;
    if (!session.Sent(session.link().SendConfig(device, MakeConfigRequest(OP_TO_APP)))) {
        session.err() << "the request could not be sent (see the messages above)\n";
        return EXIT_TRANSPORT;
    }
    const AppDiscoverMessage discover = MakeAppDiscover();
    const int timeoutMs = session.ChangeMs();
    const bool local = session.link().OnLocalNetwork(device);
    // Only the discovery message makes the device announce itself: by
    // broadcast on a local network, by unicast behind a router.
    const bool confirmed =
        session
            .AskUntil(
                timeoutMs,
                [&](Link& link, int) {
                    return session.Sent(local ? link.BroadcastApp(discover.data(), APP_DISCOVER_SIZE)
                                              : link.SendApp(device, discover.data(), APP_DISCOVER_SIZE));
                },
                [&](const FoundDevice& answer) { return !answer.hasConfig && answer.ip == device; })
            .has_value();
    return Report(session, device, confirmed, "application", timeoutMs);
}

int RunToSettings(Session& session, const Octets& device)
{
    if (const auto done = Precheck(session, device, true))
        return *done;
    const std::uint8_t toSettings = MSG_APP_TO_SETTINGS;
    if (!session.Sent(session.link().SendApp(device, &toSettings, 1))) {
        session.err() << "the request could not be sent (see the messages above)\n";
        return EXIT_TRANSPORT;
    }
    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    const int timeoutMs = session.ChangeMs();
    // A broadcast reaches no device behind a router.
    const bool local = session.link().OnLocalNetwork(device);
    const bool confirmed =
        session
            .AskUntil(
                timeoutMs,
                [&](Link& link, int round) {
                    // Whatever of it is refused, the change is under way: asked on.
                    session.Sent(link.SendConfig(device, query));
                    if (local && round % 2 == 0)
                        session.Sent(link.BroadcastConfig(query));
                    return true;
                },
                [&](const FoundDevice& answer) { return InSettingsMode(answer) && answer.ip == device; })
            .has_value();
    return Report(session, device, confirmed, "settings", timeoutMs);
}

}  // namespace orvel::ctl
