// SPDX-License-Identifier: MIT
// The operator's commands. Each asks, waits with a time-out, tells in plain
// words what happened and returns the process exit code.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "batch_file.h"
#include "invocation.h"
#include "session.h"

namespace orvel::ctl {

int RunDiscover(Session& session, OutputFormat format, const SearchPlan& plan = {});
int RunShow(Session& session, const Octets& device, OutputFormat format);
int RunSetNet(Session& session, const Octets& device, const NetSettings& settings);
int RunSetMac(Session& session, const Octets& device, const MacBytes& mac);
int RunSetCan(Session& session, const Octets& device, std::uint8_t canSpeedCode);
int RunToApp(Session& session, const Octets& device);
int RunToSettings(Session& session, const Octets& device);

/// Every entry in order, going on after a failure; a summary line at the end.
int RunBatch(Session& session, const std::vector<BatchEntry>& entries);
/// One device command (not help, version or batch).
int RunCommand(Session& session, const Invocation& invocation);

/// Every distinct device that answers from the address, in whichever mode:
/// waits for a first answer up to the answer time, then briefly for others.
std::vector<FoundDevice> LocateAll(Session& session, const Octets& device);
/// The one device at the address. When none answers, or more than one does,
/// says so on standard error (a missing answer followed by consequence, e.g.
/// ": nothing was sent"), sets *exitCode and returns none.
std::optional<FoundDevice> Locate(Session& session, const Octets& device, std::string_view consequence, int* exitCode);
bool InSettingsMode(const FoundDevice& device);

}  // namespace orvel::ctl
