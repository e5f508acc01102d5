// SPDX-License-Identifier: MIT
// Whether a program a test relies on is installed: only its absence is a
// reason to skip; one that is there and fails is a failure.
#pragma once

#include <string>

namespace orvel::test {

/// Whether an executable file `name` is in one of PATH's folders.
bool ProgramInPath(const std::string& name);

}  // namespace orvel::test
