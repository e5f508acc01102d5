// SPDX-License-Identifier: MIT
// Where a program that is named without a folder is taken from: only from the
// system directory, never by a search that would also look into the current
// folder or the program's own (where anyone could put an arp.exe).
#pragma once

#include <string>

namespace orvel::sys::win32 {

/// The full path to start for argv[0]: a full path (drive or UNC) stays as it
/// is; a bare name becomes SYSTEMDIR\name, with ".exe" added when the name has
/// no extension. Empty, with the Windows error code in *error, for a relative
/// path with folders or when the system directory cannot be read.
std::wstring ProgramPath(const std::wstring& argv0, unsigned long* error);

}  // namespace orvel::sys::win32
