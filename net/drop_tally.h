// SPDX-License-Identifier: MIT
// The system's count of the datagrams a socket dropped is 32 bits wide and
// wraps; a tally kept from its readings does not.
#pragma once

#include <cstdint>

namespace orvel {

/// What the system dropped between two of its readings: the difference in
/// 32 bits, so that a wrap between them reads as the few drops it was.
constexpr std::uint32_t DropsBetween(std::uint32_t before, std::uint32_t now)
{
    return now - before;
}

/// One socket's drops since it was opened, from readings of the system's
/// count taken at least once every 2^32 drops.
class DropTally {
public:
    /// The total once the system reads `reading`.
    std::uint64_t Add(std::uint32_t reading)
    {
        m_total += m_read ? DropsBetween(m_last, reading) : reading;
        m_last = reading;
        m_read = true;
        return m_total;
    }

private:
    std::uint64_t m_total = 0;
    std::uint32_t m_last = 0;
    bool m_read = false;
};

}  // namespace orvel
