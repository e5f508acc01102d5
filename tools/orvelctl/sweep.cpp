// SPDX-License-Identifier: MIT
#include "sweep.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "net/address_readings.h"
#include "protocol/app_messages.h"
#include "protocol/ipv4_address.h"

namespace orvel::ctl {

namespace {

// How often a long wait for the pace gives the caller a turn.
constexpr auto kTurn = std::chrono::milliseconds(50);

}  // namespace

Sweep::Sweep(std::vector<AddressRange> ranges, int perSecond) : m_ranges(std::move(ranges)), m_pacer(perSecond)
{
    for (const AddressRange& range : m_ranges)
        m_answered.emplace_back(range.HostCount(), false);
}

std::uint32_t Sweep::Total() const
{
    std::uint32_t total = 0;
    for (const AddressRange& range : m_ranges)
        total += range.HostCount();
    return total;
}

std::uint32_t Sweep::Unanswered() const
{
    return Total() - m_answeredCount;
}

void Sweep::Answered(const Octets& address)
{
    for (std::size_t r = 0; r < m_ranges.size(); ++r) {
        const AddressRange& range = m_ranges[r];
        if (!range.Contains(address))
            continue;
        // The network's own address and its broadcast are not asked.
        if (AddressValue(address) < AddressValue(range.Host(0)))
            return;
        const std::uint32_t index = AddressValue(address) - AddressValue(range.Host(0));
        if (index >= range.HostCount())
            return;
        if (!m_answered[r][index]) {
            m_answered[r][index] = true;
            ++m_answeredCount;
        }
        return;
    }
}

bool Sweep::Paced(const std::function<bool()>& send, const std::function<void()>& waiting)
{
    for (;;) {
        const Pacer::Clock::time_point due = m_pacer.NextDue();
        const Pacer::Clock::time_point now = Pacer::Clock::now();
        if (due <= now)
            break;
        std::this_thread::sleep_until(std::min(due, now + kTurn));
        if (waiting)
            waiting();
    }
    const bool sent = send();
    m_pacer.Sent();
    return sent;
}

bool Sweep::Send(Session& session, const std::function<void(std::uint32_t asked, std::uint32_t of)>& waiting)
{
    const ConfigPacket query = MakeConfigRequest(OP_GET_CONFIG);
    const AppDiscoverMessage discover = MakeAppDiscover();
    Link& link = session.link();
    const std::uint32_t of = Unanswered();
    std::uint32_t asked = 0;
    bool anySent = false;
    const std::function<void()> turn = [&] {
        if (waiting)
            waiting(asked, of);
    };
    for (std::size_t r = 0; r < m_ranges.size(); ++r) {
        const AddressRange& range = m_ranges[r];
        std::uint32_t tried = 0;
        std::uint32_t refused = 0;
        std::optional<SendFailure> first;
        bool stopped = false;
        for (std::uint32_t i = 0; i < range.HostCount(); ++i) {
            if (m_answered[r][i])
                continue;
            const Octets address = range.Host(i);
            int refusedHere = 0;
            for (int channel = 0; channel < 2; ++channel) {
                const bool sent = Paced(
                    [&] {
                        return channel == 0 ? link.SendConfig(address, query)
                                            : link.SendApp(address, discover.data(), APP_DISCOVER_SIZE);
                    },
                    turn);
                const std::vector<SendFailure> failures = link.TakeFailures();
                if (sent && failures.empty()) {
                    anySent = true;
                    continue;
                }
                ++refusedHere;
                if (!first)
                    first = failures.empty() ? SendFailure{address, "refused"} : failures.front();
            }
            ++asked;
            ++tried;
            refused += refusedHere > 0 ? 1 : 0;
            // What the system refuses for the first address it mostly refuses
            // for the whole range (no route to it): not tried address by address.
            if (tried == 1 && refusedHere == 2) {
                stopped = i + 1 < range.HostCount();
                break;
            }
        }
        if (!first)
            continue;
        session.Refused(*first);
        if (stopped)
            session.err() << "orvelctl: " << range.Text() << " was not searched further\n";
        else if (refused > 1)
            session.err() << "orvelctl: " << refused << " of " << tried << " addresses of " << range.Text()
                          << " could not be asked\n";
    }
    turn();
    return anySent;
}

}  // namespace orvel::ctl
