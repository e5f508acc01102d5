// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/system_error.h"

#include <cstdio>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

// Writes the failed call's name and the thread's last error code to stderr.
void ReportSystemError(const char* call)
{
    // Taken before fprintf, which may change it.
    const DWORD code = GetLastError();
    std::fprintf(stderr, "orvel window: %s failed, error %lu\n", call, static_cast<unsigned long>(code));
}

}  // namespace orvel::dialog::win32
