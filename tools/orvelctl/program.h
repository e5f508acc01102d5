// SPDX-License-Identifier: MIT
// The whole program behind main(): check the arguments, and only when they
// are right bring up the transport and run the command.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

namespace orvel::ctl {

/// Returns the process exit code; in is what "batch -" reads.
int RunProgram(const std::vector<std::string_view>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace orvel::ctl
