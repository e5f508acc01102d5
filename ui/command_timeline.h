// SPDX-License-Identifier: MIT
// The progress timelines of the window's commands: a number of steps, each
// the same beats in the same order, then optionally the full bar and a short
// settle. COrvel_configDlg::RunTimeline plays one.
#pragma once

#include <cstdint>
#include <span>

namespace orvel {

/// What happens within one progress step.
enum class Beat : std::uint8_t {
    Progress,  // the bar at step * 100 / steps
    Push,      // UpdateData(false)
    Wait,      // the step's time
    Poll,      // a presence request by broadcast
};

inline constexpr unsigned SHORT_STEP_MS = 100;
inline constexpr unsigned LONG_STEP_MS = 500;
inline constexpr unsigned SETTLE_MS = 100;  // after the full bar

struct ProgressTimeline {
    int steps;
    unsigned stepMs;
    std::span<const Beat> beats;  // of each step, in order
    bool endsFull;                // then 100 %, a push and SETTLE_MS
    int asksAt = -1;              // the step before which the search's broadcasts go out again; -1 none
};

inline constexpr Beat SHOW_THEN_WAIT[] = {Beat::Progress, Beat::Push, Beat::Wait};
inline constexpr Beat SHOW_WAIT_POLL[] = {Beat::Progress, Beat::Push, Beat::Wait, Beat::Poll};
inline constexpr Beat WAIT_SHOW_POLL[] = {Beat::Wait, Beat::Progress, Beat::Push, Beat::Poll};

/// The search, and the selection of a device in settings mode.
inline constexpr ProgressTimeline SHORT_WAIT{10, SHORT_STEP_MS, SHOW_THEN_WAIT, false};
/// A search's round after one that lost answers: asked twice, at its start
/// and halfway, so that answers a busy system drops at the same place of
/// each burst are not lost every round.
inline constexpr ProgressTimeline SEARCH_AGAIN{10, SHORT_STEP_MS, SHOW_THEN_WAIT, false, 5};
/// A device leaving settings mode: nothing is asked meanwhile.
inline constexpr ProgressTimeline TO_APP_WAIT{12, LONG_STEP_MS, SHOW_THEN_WAIT, true};
/// A device coming (back) into settings mode, asked for by presence polls.
inline constexpr ProgressTimeline SETTINGS_POLL{12, LONG_STEP_MS, SHOW_WAIT_POLL, true};
/// A selected application-mode device restarting in settings mode: each step
/// waits first, giving the device its time before the first poll.
inline constexpr ProgressTimeline RESTART_POLL{12, LONG_STEP_MS, WAIT_SHOW_POLL, true};

}  // namespace orvel
