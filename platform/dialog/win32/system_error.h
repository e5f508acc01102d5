// SPDX-License-Identifier: MIT
// A system call of the window layer that failed: said on standard error with
// the system's error code, since the seam has no failure value for it.
#pragma once

namespace orvel::dialog::win32 {

/// Reads GetLastError() at once, so call it right after the failed call.
void ReportSystemError(const char* call);

}  // namespace orvel::dialog::win32
