// SPDX-License-Identifier: MIT
// The simulator's run: both device ports, the clock, the signals, the log
// and the state dump around the pure DeviceEngine.
#pragma once

#include "options.h"

namespace orvel::devsim {

/// Runs until SIGTERM or SIGINT; the process exit code.
int RunSimulator(const Options& options);

}  // namespace orvel::devsim
