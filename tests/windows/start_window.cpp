// SPDX-License-Identifier: MIT
// Starts a window program, waits for its visible top-level window whose
// caption begins with the given text, prints the whole caption (UTF-8), then
// closes the window with the cancel command and waits for the end:
//   start_window.exe PROGRAM CAPTION_START
// Exit 0 when the window came up within 20 s and the program then ended by
// itself within 10 s; otherwise 1, with the reason on standard error.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/sys/win32/command_line.h"
#include "platform/sys/win32/wide_text.h"

namespace {

struct Search {
    DWORD process;
    const wchar_t* captionStart;
    HWND found;
    std::wstring caption;
};

BOOL CALLBACK Visit(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    if (owner == search->process && std::wstring(text).rfind(search->captionStart, 0) == 0 &&
        ::IsWindowVisible(window)) {
        search->found = window;
        search->caption = text;
        return FALSE;
    }
    return TRUE;
}

int Fail(const char* why)
{
    std::fprintf(stderr, "start_window: %s\n", why);
    return 1;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count != 3)
        return Fail("usage: start_window.exe PROGRAM CAPTION_START");
    std::wstring line = orvel::sys::win32::CommandLine({args[1]});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(args[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Fail("the program did not start");
    ::CloseHandle(process.hThread);

    Search search{process.dwProcessId, args[2], nullptr, {}};
    for (int i = 0; i < 200 && search.found == nullptr; ++i) {
        if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            return Fail("the program ended before its window came up");
        ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    }
    if (search.found == nullptr) {
        ::TerminateProcess(process.hProcess, 1);
        return Fail("no window with the caption within 20 s");
    }
    std::printf("window \"%s\" is up\n", orvel::sys::win32::WideToUtf8(search.caption).c_str());
    std::fflush(stdout);
    ::PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        return Fail("the program did not end on the cancel command");
    }
    ::CloseHandle(process.hProcess);
    ::LocalFree(args);
    return 0;
}
