// SPDX-License-Identifier: MIT
// Stands in for netsh.exe in the installer test's Wine prefix: writes its
// command line to C:\netsh_calls.txt and fails, as a firewall that refuses.
#include <windows.h>

#include <cstdio>

#include "platform/sys/win32/wide_text.h"

int main()
{
    std::FILE* log = nullptr;
    if (_wfopen_s(&log, L"C:\\netsh_calls.txt", L"ab") == 0) {
        std::fprintf(log, "%s\n", orvel::sys::win32::WideToUtf8(::GetCommandLineW()).c_str());
        std::fclose(log);
    }
    return 1;
}
