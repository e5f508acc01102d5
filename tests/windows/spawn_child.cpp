// SPDX-License-Identifier: MIT
// The child that the Windows backend's tests start.
//   spawn_child.exe report FILE HANDLE ARG...  writes to FILE, as UTF-8, the
//       program name and one line per argument as this process received
//       them, then "handle=inherited"
//       or "handle=closed" for the handle value HANDLE
//   spawn_child.exe log TEXT...                 each TEXT through Sys::Log
//   spawn_child.exe flood LINES                 FloodTheLog (tests/support/
//       flooded_log.h): "posted" on standard error, go on at a byte on
//       standard input
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/sys/win32/wide_text.h"
#include "tests/support/flooded_log.h"

int main()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr || count < 2)
        return 2;
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(orvel::sys::win32::WideToUtf8(wide[i]));
    ::LocalFree(wide);

    if (args[1] == "log") {
        orvel::sys::Sys os;
        for (std::size_t i = 2; i < args.size(); ++i)
            os.Log(args[i].c_str());
        return 0;
    }
    if (args[1] == "flood" && args.size() == 3)
        return orvel::test::FloodTheLog(
            std::atoi(args[2].c_str()),
            [] {
                DWORD done = 0;
                return ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "posted\n", 7, &done, nullptr) != FALSE;
            },
            [] {
                char go = 0;
                DWORD done = 0;
                return ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &go, 1, &done, nullptr) != FALSE && done == 1;
            });
    if (args[1] != "report" || args.size() < 4)
        return 2;
    // Before this process opens anything that could take the same value. The
    // parent's handle is a signalled event.
    const auto handle =
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(args[3].c_str(), nullptr, 10)));
    DWORD flags = 0;
    const bool inherited = ::GetHandleInformation(handle, &flags) && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    std::FILE* out = nullptr;
    std::wstring path;
    if (!orvel::sys::win32::Utf8ToWide(args[2], &path) || _wfopen_s(&out, path.c_str(), L"wb") != 0)
        return 3;
    std::fprintf(out, "program=%s\n", args[0].c_str());
    for (std::size_t i = 4; i < args.size(); ++i)
        std::fprintf(out, "%s\n", args[i].c_str());
    std::fprintf(out, "handle=%s\n", inherited ? "inherited" : "closed");
    std::fprintf(out, "console-window=%s\n", ::GetConsoleWindow() == nullptr ? "none" : "shown");
    std::fclose(out);
    return 0;
}
