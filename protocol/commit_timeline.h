// SPDX-License-Identifier: MIT
// How a setting takes effect: after the setting request the device is told to
// commit, twice, with a pause before each, and the workstation forgets the
// device's neighbour entry in between, since the device may come back with
// another MAC address. The window and orvelctl each run one of the two
// timelines below, step by step.
#pragma once

#include <cstdint>

namespace orvel {

enum class CommitStep : std::uint8_t {
    Pause,            // COMMIT_PAUSE_MS
    Commit,           // OP_COMMIT to the device's address
    ForgetNeighbour,  // the ARP command, not waited for
    ReadEdits,        // the window reads its edits back before the last commit
};

/// What the devices expect between a setting request and each commit.
inline constexpr int COMMIT_PAUSE_MS = 1000;

/// The window's, as it always ran: a pause also before the neighbour entry goes.
inline constexpr CommitStep WINDOW_COMMIT[] = {
    CommitStep::Pause, CommitStep::Commit,    CommitStep::Pause,  CommitStep::ForgetNeighbour,
    CommitStep::Pause, CommitStep::ReadEdits, CommitStep::Commit,
};
/// orvelctl's: the same commits and pauses before them; it has no edits, and
/// forgetting the entry needs no pause of its own.
inline constexpr CommitStep ORVELCTL_COMMIT[] = {
    CommitStep::Pause, CommitStep::Commit, CommitStep::ForgetNeighbour, CommitStep::Pause, CommitStep::Commit,
};

}  // namespace orvel
