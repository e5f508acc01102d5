// SPDX-License-Identifier: MIT
// Runs one command line as it is given, waits for it and every process it
// starts, and exits with its exit code (125 when it does not start):
//   run_line.exe COMMAND_LINE
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "run_to_end.h"

int main()
{
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count != 2) {
        std::fprintf(stderr, "usage: run_line.exe COMMAND_LINE\n");
        return 125;
    }
    const long code = orvel::test::RunToEnd(args[1]);
    ::LocalFree(args);
    return code < 0 ? 125 : static_cast<int>(code);
}
