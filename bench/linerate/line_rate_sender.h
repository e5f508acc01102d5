// SPDX-License-Identifier: MIT
// Answers of a crowd of made-up devices, sent back to back with sendmmsg as
// fast as the link takes them, or paced to a given rate: the load a switch
// puts on the workstation when a whole network answers one search at once.
// Every device has an address of its own inside one network and answers in
// both channels, a configuration reply to the settings-mode port and an
// announcement to the application-mode port, the two interleaved; or, as
// devices do, in the one channel of its mode (Split: every other device is
// in settings mode).
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/config_packet.h"

namespace orvel::bench {

enum class CrowdKinds {
    Both,
    Replies,
    Announcements,
    Split,
};

struct CrowdPlan {
    int devices = 0;
    Octets network{10, 78, 0, 0};
    int prefix = 16;  // the devices are the network's hosts from .1 upwards
    CrowdKinds kinds = CrowdKinds::Both;
};

struct SendFigures {
    long wanted = 0;  // datagrams of the plan
    long sent = 0;
    long failed = 0;  // refused by the socket layer
    double elapsedMs = 0;
    double ratePerSecond = 0;  // achieved
};

/// Most hosts one network of the prefix holds (its own and broadcast address excluded).
long HostsOf(int prefix);

class LineRateSender {
public:
    /// Builds every datagram once; false when the network cannot hold the
    /// devices or the prefix is outside 8..30.
    bool Prepare(const CrowdPlan& plan);
    long Datagrams() const
    {
        return static_cast<long>(m_datagrams.size());
    }
    /// Sends them all to address (a dotted-quad value), the replies to
    /// replyPort, the announcements to announcePort, from threads sockets of
    /// their own, each a share of the devices (a switch delivers many senders
    /// at once); ratePerSecond 0 is as fast as the link takes them, otherwise
    /// the total. Stops at timeLimitMs whatever is left.
    SendFigures Send(int threads, std::uint32_t address, std::uint16_t replyPort, std::uint16_t announcePort,
                     double ratePerSecond, int timeLimitMs) const;

private:
    SendFigures SendShare(std::size_t first, std::size_t end, std::uint32_t address, std::uint16_t replyPort,
                          std::uint16_t announcePort, double ratePerSecond, int timeLimitMs) const;

    struct Datagram {
        std::vector<std::uint8_t> bytes;
        bool reply = false;
    };
    std::vector<Datagram> m_datagrams;
    bool m_both = false;  // two datagrams a device
};

}  // namespace orvel::bench
