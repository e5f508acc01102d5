// SPDX-License-Identifier: MIT
// The search a POSIX process start makes for a program named without a folder.
#pragma once

#include <string_view>

namespace orvel::sys::posix {

/// True when one of the directories in pathValue (PATH syntax; an empty entry
/// is the current directory) holds an executable file called name.
bool ProgramOnPath(std::string_view name, std::string_view pathValue);

}  // namespace orvel::sys::posix
