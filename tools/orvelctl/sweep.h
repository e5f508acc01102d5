// SPDX-License-Identifier: MIT
// The search of networks behind a router: the configuration query and the
// discovery message by unicast to every address of the given ranges, paced,
// and in later rounds only to the addresses that have not answered yet.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "address_range.h"
#include "pacer.h"
#include "session.h"

namespace orvel::ctl {

class Sweep {
public:
    Sweep(std::vector<AddressRange> ranges, int perSecond);

    const std::vector<AddressRange>& Ranges() const
    {
        return m_ranges;
    }
    /// Addresses in every range together.
    std::uint32_t Total() const;
    /// Addresses not answered from yet: the next Send asks these.
    std::uint32_t Unanswered() const;
    /// An answer from the address: it is not asked again.
    void Answered(const Octets& address);

    /// Asks every unanswered address, two datagrams each, at the pace given.
    /// waiting(asked, of) is called between sends, while the pace holds them
    /// back. A range whose first address the system refuses is told once and
    /// left for this pass. False when nothing went out.
    bool Send(Session& session, const std::function<void(std::uint32_t asked, std::uint32_t of)>& waiting);

private:
    // Each datagram at its due time; false when the system refused it.
    bool Paced(const std::function<bool()>& send, const std::function<void()>& waiting);

    std::vector<AddressRange> m_ranges;
    std::vector<std::vector<bool>> m_answered;  // by range, by host index
    std::uint32_t m_answeredCount = 0;
    Pacer m_pacer;
};

}  // namespace orvel::ctl
