// SPDX-License-Identifier: MIT
#include <map>
#include <utility>

#include "net/address_text.h"
#include "net/subnet.h"
#include "commands.h"
#include "protocol/app_messages.h"

namespace orvel::ctl {

namespace {

bool AskEveryone(Link& link)
{
    const AppDiscoverMessage discover = MakeAppDiscover();
    const bool config = link.BroadcastConfig(MakeConfigRequest(OP_GET_CONFIG));
    const bool app = link.BroadcastApp(discover.data(), APP_DISCOVER_SIZE);
    return config && app;
}

}  // namespace

bool InSettingsMode(const FoundDevice& device)
{
    return device.hasConfig && device.config.modeFlag == 1;
}

std::optional<FoundDevice> Locate(Session& session, const Octets& device)
{
    const AppDiscoverMessage discover = MakeAppDiscover();
    return session.AskUntil(
        session.AnswerMs(),
        [&](Link& link, int) {
            // Either mode answers one of the two; application mode only hears the broadcast.
            const bool config = link.SendConfig(device, MakeConfigRequest(OP_GET_CONFIG));
            const bool app = link.BroadcastApp(discover.data(), APP_DISCOVER_SIZE);
            return config && app;
        },
        [&](const FoundDevice& answer) { return answer.ip == device; });
}

int RunDiscover(Session& session, OutputFormat format)
{
    const int timeoutMs = session.AnswerMs();
    const std::uint64_t mark = session.replies().Mark();
    // Asked twice, so that one lost broadcast does not hide a device.
    session.AskUntil(
        timeoutMs, [&](Link& link, int round) { return round > 1 || AskEveryone(link); },
        [](const FoundDevice&) { return false; });

    std::map<std::pair<std::uint32_t, bool>, FoundDevice> unique;
    for (const FoundDevice& device : session.replies().Since(mark))
        unique[{AddressValue(device.ip), InSettingsMode(device)}] = device;
    std::vector<FoundDevice> devices;
    devices.reserve(unique.size());
    for (const auto& entry : unique)
        devices.push_back(entry.second);
    SortDevices(&devices);

    session.out() << FormatDeviceList(devices, format);
    if (devices.empty()) {
        session.err() << "no device answered within " << SecondsText(timeoutMs) << "\n";
        return session.NoAnswerExit();
    }
    return EXIT_DONE;
}

int RunShow(Session& session, const Octets& device, OutputFormat format)
{
    const std::optional<FoundDevice> found = Locate(session, device);
    if (!found) {
        session.err() << "no answer from " << FormatIpv4(device) << " within " << SecondsText(session.AnswerMs())
                      << "\n";
        return session.NoAnswerExit();
    }
    session.out() << FormatDevice(*found, format);
    if (!found->hasConfig)
        session.err() << FormatIpv4(device)
                      << " is in application mode and tells its settings only in settings mode (orvelctl "
                         "to-settings "
                      << FormatIpv4(device) << ")\n";
    return EXIT_DONE;
}

}  // namespace orvel::ctl
