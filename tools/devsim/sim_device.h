// SPDX-License-Identifier: MIT
// One simulated device: what it answers with, what it has staged for the
// next commit, and the mode change it is waiting for.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/config_packet.h"

namespace orvel::devsim {

enum class Mode : std::uint8_t {
    Settings,
    App
};

const char* ModeName(Mode mode);  // "settings" or "app"

struct PendingModeChange {
    Mode to = Mode::Settings;
    std::int64_t dueMs = 0;  // on the engine's clock
};

struct DeviceCounters {
    std::uint64_t received = 0;      // datagrams this device acted on
    std::uint64_t sent = 0;          // replies it sent
    std::uint64_t wrongMode = 0;     // requests of the other mode's protocol
    std::uint64_t ignoredSets = 0;   // sets and commits dropped under ignore-sets
    std::uint64_t commits = 0;       // commits that applied something
    std::uint64_t emptyCommits = 0;  // commits with nothing staged
};

struct SimDevice {
    Mode mode = Mode::Settings;
    MacBytes mac{};
    NetSettings net;
    std::uint8_t canSpeedCode = 28;
    bool ignoreSets = false;

    std::optional<MacBytes> stagedMac;
    std::optional<NetSettings> stagedNet;
    std::optional<std::uint8_t> stagedCanSpeed;
    std::optional<PendingModeChange> pending;

    DeviceCounters counters;

    bool HasStaged() const
    {
        return stagedMac || stagedNet || stagedCanSpeed;
    }
    void DropStaged();
};

}  // namespace orvel::devsim
