// SPDX-License-Identifier: MIT
// Process start on Windows: CreateProcessW on a full path, never a shell.
#include <windows.h>

#include "platform/sys/sys.h"
#include "platform/sys/win32/command_line.h"
#include "platform/sys/win32/system_program.h"
#include "platform/sys/win32/unique_handle.h"
#include "platform/sys/win32/wide_text.h"

namespace orvel::sys {

int Sys::SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return ERROR_INVALID_PARAMETER;
    std::vector<std::wstring> arguments;
    arguments.reserve(argv.size());
    for (const std::string& argument : argv) {
        std::wstring wide;
        if (!win32::Utf8ToWide(argument, &wide))
            return ERROR_NO_UNICODE_TRANSLATION;
        arguments.push_back(std::move(wide));
    }
    unsigned long error = 0;
    arguments[0] = win32::ProgramPath(arguments[0], &error);
    if (arguments[0].empty())
        return static_cast<int>(error);

    // CreateProcessW may write into the command line, so it gets a copy.
    std::wstring commandLine = win32::CommandLine(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program is named by its full path, so nothing is searched; the child
    // inherits no handle, and a console program (arp.exe) gets a console of
    // its own without a window: nothing flashes up over the operator's window
    // and its messages do not run into our standard output.
    const BOOL started = ::CreateProcessW(arguments[0].c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    if (!started)
        return static_cast<int>(::GetLastError());
    // Nobody waits for it: letting go of both handles lets the system clean
    // the process up as soon as it ends.
    win32::KernelHandle processHandle(process.hProcess);
    win32::KernelHandle threadHandle(process.hThread);
    return 0;
}

}  // namespace orvel::sys
