// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <thread>

#include "net/address_readings.h"
#include "commands.h"
#include "device_list.h"
#include "progress_line.h"
#include "protocol/app_messages.h"
#include "reply_cursor.h"
#include "search_plan.h"
#include "sweep.h"

namespace orvel::ctl {

namespace {

// Whether any of the broadcasts went out: to the local networks, unless the
// plan leaves them out, and to each directed-broadcast address it gives.
bool AskEveryone(Session& session, Link& link, const SearchPlan& plan = {})
{
    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    const AppDiscoverMessage discover = MakeAppDiscover();
    bool sent = false;
    if (plan.localNetworks) {
        sent = session.Sent(link.BroadcastConfig(query)) || sent;
        sent = session.Sent(link.BroadcastApp(discover.data(), APP_DISCOVER_SIZE)) || sent;
    }
    // To the router these are unicasts; one that forwards directed broadcasts
    // hands them to every device of the network.
    for (const Octets& address : plan.broadcastTo) {
        sent = session.Sent(link.SendConfig(address, query)) || sent;
        sent = session.Sent(link.SendApp(address, discover.data(), APP_DISCOVER_SIZE)) || sent;
    }
    return sent;
}

}  // namespace

bool InSettingsMode(const FoundDevice& device)
{
    return device.hasConfig && device.config.modeFlag == MODE_FLAG_SETTINGS;
}

std::vector<FoundDevice> LocateAll(Session& session, const Octets& device)
{
    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    const AppDiscoverMessage discover = MakeAppDiscover();
    const std::uint64_t mark = session.replies().Mark();
    const auto atAddress = [&](const FoundDevice& answer) { return answer.ip == device; };
    const bool local = session.link().OnLocalNetwork(device);
    // Either mode answers one of them; on a local network application mode
    // is asked by broadcast, and a second device at the address only hears
    // the broadcasts (the unicast goes to one MAC address). Behind a router
    // no broadcast of ours arrives: both channels go by unicast. Where the
    // system cannot send to the address at all, no answer is waited for.
    const std::optional<FoundDevice> first = session.AskUntil(
        session.AnswerMs(),
        [&](Link& link, int) {
            if (!session.Sent(link.SendConfig(device, query)))
                return false;
            if (local)
                AskEveryone(session, link);
            else
                session.Sent(link.SendApp(device, discover.data(), APP_DISCOVER_SIZE));
            return true;
        },
        atAddress);
    if (!first)
        return {};
    session.Pause(session.timing().othersMs);
    // The first answer counts even when a crowd has pushed it out of the collector since.
    std::vector<FoundDevice> answers = {*first};
    for (const FoundDevice& answer : session.replies().Since(mark))
        if (atAddress(answer))
            answers.push_back(answer);
    return DistinctDevices(answers);
}

std::optional<FoundDevice> Locate(Session& session, const Octets& device, std::string_view consequence, int* exitCode)
{
    const std::vector<FoundDevice> found = LocateAll(session, device);
    if (found.empty() && session.GaveUp()) {
        // Why has been told: which address the system refused, and its reason.
        if (!consequence.empty())
            session.err() << FormatIpv4(device) << " cannot be reached" << consequence << "\n";
        *exitCode = EXIT_TRANSPORT;
        return std::nullopt;
    }
    if (found.empty()) {
        session.err() << "no answer from " << FormatIpv4(device) << " within " << SecondsText(session.AnswerMs())
                      << consequence << "\n";
        *exitCode = session.NoAnswerExit();
        return std::nullopt;
    }
    if (found.size() > 1) {
        session.err() << SharedAddressMessage(found);
        *exitCode = EXIT_SHARED;
        return std::nullopt;
    }
    return found.front();
}

namespace {

// A search that lost answers asks again, a bounded number of times.
constexpr int kDiscoverRounds = 4;

// "1 answer", "12 answers".
std::string Counted(std::uint64_t n, const std::string& noun)
{
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// "the system dropped 12 answers (its receive buffer was full)", and what
// came faster than orvelctl took it in.
std::string LossText(std::uint64_t dropped, std::uint64_t overrun)
{
    std::string text;
    if (dropped > 0)
        text = "the system dropped " + Counted(dropped, "answer") + " (its receive buffer was full)";
    if (overrun > 0)
        text += (text.empty() ? "" : " and ") + Counted(overrun, "answer") + " came faster than orvelctl took them in";
    return text;
}

// Takes in what has come; an address that answered is not swept again.
// Returns how many came faster than they were taken.
std::uint64_t TakeIn(ReplyCursor& cursor, DeviceTally& tally, Sweep& sweep)
{
    std::uint64_t lost = 0;
    for (const FoundDevice& answer : cursor.Take(&lost)) {
        tally.Add(answer);
        sweep.Answered(answer.ip);
    }
    return lost;
}

// Takes in what comes every poll interval until the end, so that the
// collector, which keeps only its newest answers, need hold no more than one
// interval's; returns how many came faster than that.
std::uint64_t TakeInUntil(Clock::time_point end, Clock::duration pollInterval, ReplyCursor& cursor, DeviceTally& tally,
                          Sweep& sweep)
{
    std::uint64_t overrun = 0;
    do {
        std::this_thread::sleep_until(std::min(end, Clock::now() + pollInterval));
        overrun += TakeIn(cursor, tally, sweep);
    } while (Clock::now() < end);
    return overrun;
}

}  // namespace

int RunDiscover(Session& session, OutputFormat format, const SearchPlan& plan)
{
    const std::vector<AddressRange> localNetworks = session.link().LocalNetworks();
    std::string refused;
    if (!CheckSearchPlan(plan, localNetworks, &refused)) {
        session.err() << "orvelctl: " << refused << ": nothing was sent\n";
        return EXIT_USAGE;
    }
    const int timeoutMs = session.AnswerMs();
    const auto pollInterval = std::chrono::milliseconds(std::max(1, session.timing().pollIntervalMs));
    ReplyCursor cursor(session.replies());
    DeviceTally tally;
    Sweep sweep(plan.ranges, plan.rate);
    const bool broadcasts = plan.localNetworks || !plan.broadcastTo.empty();
    std::optional<std::uint64_t> drops = session.link().DroppedAnswers();
    bool anySent = false;
    bool complete = true;
    // A round that lost answers is followed by another, and so is one that
    // found devices after such a round, until one adds none and loses none.
    for (int round = 1;; ++round) {
        const std::size_t known = tally.size();
        // Every address of the ranges has answered: nothing is left to ask.
        if (!broadcasts && sweep.Unanswered() == 0)
            break;
        // The broadcasts first, so that their answers come in while the sweep
        // goes on; the sweep asks only the addresses that have not answered.
        bool asked = AskEveryone(session, session.link(), plan);
        std::uint64_t overrun = 0;
        ProgressLine progress(session.err(), session.ShowsProgress());
        asked = sweep.Send(session, [&](std::uint32_t sent, std::uint32_t of) {
            overrun += TakeIn(cursor, tally, sweep);
            progress.Show([&] {
                return "asked " + std::to_string(sent) + " of " + std::to_string(of) + " addresses, " +
                       Counted(tally.size(), "device") + " found";
            });
        }) || asked;
        progress.Clear();
        // Ask twice, a poll interval apart, so that one lost broadcast does
        // not hide a device; a round whose first asking sent nothing is over.
        if (!asked) {
            if (round > 1) {
                session.err() << "orvelctl: round " << round << " could not be asked: the list may lack devices\n";
                complete = false;
            }
            break;
        }
        anySent = true;
        // The answer time runs from the last datagram of the sweep.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        overrun += TakeInUntil(std::min(end, Clock::now() + pollInterval), pollInterval, cursor, tally, sweep);
        if (Clock::now() < end) {
            // What it cannot send has been told; the first asking stands. The
            // sweep is not repeated within a round: it is long, and unicast.
            AskEveryone(session, session.link(), plan);
            overrun += TakeInUntil(end, pollInterval, cursor, tally, sweep);
        }

        const std::size_t added = tally.size() - known;
        const std::optional<std::uint64_t> dropsNow = session.link().DroppedAnswers();
        const std::uint64_t dropped = drops && dropsNow ? *dropsNow - *drops : 0;
        drops = dropsNow;
        const std::string loss = LossText(dropped, overrun);

        if (loss.empty() && (round == 1 || added == 0))
            break;
        const std::string what = !loss.empty()
                                     ? "in round " + std::to_string(round) + " " + loss
                                     : "round " + std::to_string(round) + " found " + Counted(added, "more device");
        if (round == kDiscoverRounds) {
            session.err() << "orvelctl: " << what << ", the last: the list may lack devices\n";
            complete = false;
            break;
        }
        session.err() << "orvelctl: " << what << "; asking again (round " << round + 1 << " of at most "
                      << kDiscoverRounds << ")\n";
    }

    std::vector<FoundDevice> devices = tally.Devices();
    for (FoundDevice& device : devices)
        device.via = FoundVia(device, plan, localNetworks);
    const bool beyond = !plan.ranges.empty() || !plan.broadcastTo.empty();
    session.out() << FormatDeviceList(devices, format, beyond);
    for (const Octets& address : plan.broadcastTo) {
        const std::string text = FormatIpv4(address);
        if (std::none_of(devices.begin(), devices.end(), [&](const FoundDevice& d) { return d.via == text; }))
            session.err() << "orvelctl: no device answered the broadcast to " << text
                          << ": none is there, or the router does not forward directed broadcasts, as most do not "
                             "(search behind it with --network)\n";
    }
    if (!anySent)
        return EXIT_TRANSPORT;  // no broadcast went out, as told
    if (devices.empty()) {
        session.err() << "no device answered within " << SecondsText(timeoutMs) << "\n";
        return session.NoAnswerExit();
    }
    if (!drops)
        session.err() << "orvelctl: this system keeps no count of the answers it drops for a full receive buffer: "
                      << Counted(devices.size(), "device") << " heard; one that answered unheard cannot be told\n";
    // The list is whole all the same; each shared address is told once.
    for (std::size_t first = 0; first < devices.size();) {
        std::size_t end = first + 1;
        while (end < devices.size() && devices[end].ip == devices[first].ip)
            ++end;
        if (end - first > 1)
            session.err() << SharedAddressMessage({devices.begin() + static_cast<std::ptrdiff_t>(first),
                                                   devices.begin() + static_cast<std::ptrdiff_t>(end)});
        first = end;
    }
    return complete ? EXIT_DONE : EXIT_NOT_DONE;
}

int RunShow(Session& session, const Octets& device, OutputFormat format)
{
    int exitCode = EXIT_DONE;
    const std::optional<FoundDevice> found = Locate(session, device, "", &exitCode);
    if (!found)
        return exitCode;
    session.out() << FormatDevice(*found, format);
    // Still a success: the address is shown, and the hint says how to get the rest.
    if (!found->hasConfig)
        session.err() << FormatIpv4(device)
                      << " is in application mode and tells its settings only in settings mode (orvelctl "
                         "to-settings "
                      << FormatIpv4(device) << ")\n";
    return EXIT_DONE;
}

}  // namespace orvel::ctl
