// SPDX-License-Identifier: MIT
// Starts a program, waits until it runs, runs the given command lines one
// after the other while it does, then ends it:
//   start_window.exe PROGRAM_LINE CAPTION_START [COMMAND_LINE]...
// PROGRAM_LINE is the program's command line, its path quoted where it has
// spaces.
// With a caption, "it runs" is its visible top-level window whose caption
// begins with CAPTION_START (the whole caption is printed, UTF-8), and the
// end is the cancel command to that window, after which it must end by
// itself within 10 s. With "-" for the caption, "it runs" is still running
// after 1.5 s, and the end is TerminateProcess. Each command is waited for
// together with every process it starts (an uninstaller goes on in a copy of
// itself; run_to_end.h), and "exit CODE: COMMAND_LINE" is printed for it.
// Exit 0 when the program came up within 20 s, still ran when each command
// started and when the last one ended, and then ended; otherwise 1, with the
// reason on standard error.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/win32/unique_handle.h"
#include "platform/sys/win32/wide_text.h"
#include "run_to_end.h"
#include "top_window.h"

namespace {

using orvel::sys::win32::KernelHandle;

int Fail(const char* why)
{
    std::fprintf(stderr, "start_window: %s\n", why);
    return 1;
}

bool Ended(HANDLE process)
{
    return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count < 3)
        return Fail("usage: start_window.exe PROGRAM_LINE CAPTION_START|- [COMMAND_LINE]...");
    const std::vector<std::wstring> commands(args + 3, args + count);
    const bool withWindow = std::wstring(args[2]) != L"-";

    std::wstring line = args[1];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Fail("the program did not start");
    KernelHandle process{started.hProcess};
    ::CloseHandle(started.hThread);

    orvel::test::TopWindow search;
    if (withWindow) {
        for (int i = 0; i < 200 && search.window == nullptr; ++i) {
            if (::WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0)
                return Fail("the program ended before its window came up");
            search = orvel::test::FindTopWindow(started.dwProcessId, args[2]);
        }
        if (search.window == nullptr) {
            ::TerminateProcess(process.get(), 1);
            return Fail("no window with the caption within 20 s");
        }
        std::printf("window \"%s\" is up\n", orvel::sys::win32::WideToUtf8(search.caption).c_str());
    } else {
        if (::WaitForSingleObject(process.get(), 1500) == WAIT_OBJECT_0)
            return Fail("the program ended within 1.5 s");
        std::printf("the program runs\n");
    }
    std::fflush(stdout);

    for (const auto& command : commands) {
        if (Ended(process.get()))
            return Fail("the program ended before a command started");
        const long code = orvel::test::RunToEnd(command);
        std::printf("exit %ld: %s\n", code, orvel::sys::win32::WideToUtf8(command).c_str());
        std::fflush(stdout);
    }
    if (Ended(process.get()))
        return Fail("the program ended while the commands ran");

    if (!withWindow) {
        ::TerminateProcess(process.get(), 1);
        ::WaitForSingleObject(process.get(), 10000);
    } else {
        ::PostMessageW(search.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (::WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process.get(), 1);
            return Fail("the program did not end on the cancel command");
        }
    }
    ::LocalFree(args);
    return 0;
}
