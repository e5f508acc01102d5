// SPDX-License-Identifier: MIT
// A program's arguments as UTF-8, on every platform. On Windows the C
// runtime's argv holds them in the ANSI code page, where a path such as
// C:\Users\Иван\устройства.txt loses its letters on a workstation whose code
// page lacks them; the wide command line holds them all.
#pragma once

#include <string>
#include <vector>

namespace orvel::sys {

/// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orvel::sys
