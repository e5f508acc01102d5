// SPDX-License-Identifier: MIT
// The whole program behind main(): check the arguments, and only when they
// are right bring up the transport and run the command.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/sys/sys.h"

namespace orvel::ctl {

/// Returns the process exit code; in is what "batch -" reads. The transport's
/// log lines go to standard error, each distinct one once.
int RunProgram(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err);
/// The same on os, which is installed as sys::Current() for the run.
int RunProgram(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err,
               sys::Sys& os);

}  // namespace orvel::ctl
