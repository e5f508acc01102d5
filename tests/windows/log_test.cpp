// SPDX-License-Identifier: MIT
// The diagnostic log on Windows: standard output, also when it is redirected.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/sys/win32/command_line.h"
#include "platform/sys/win32/wide_text.h"

namespace {

std::wstring Child()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The window program's kind: no console, standard output only when the
    // starter hands one over.
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"spawn_child_gui.exe";
}

// Runs spawn_child.exe log TEXT... with output as its standard output and
// returns its exit code.
DWORD RunLogChild(HANDLE output, const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> arguments{Child(), L"log"};
    arguments.insert(arguments.end(), texts.begin(), texts.end());
    std::wstring line = orvel::sys::win32::CommandLine(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = output;
    startup.hStdError = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(arguments[0].c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return 0xFFFFFFFF;
    ::WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0xFFFFFFFE;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

TEST(LogTest, LinesReachARedirectedOutputAsTheyStand)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(::CreatePipe(&read, &write, &inherit, 1 << 16));
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    // One line without its end, as some of the transport's formats are.
    EXPECT_EQ(RunLogChild(write, {L"Can't bind udp BOOT socket. Error code = 10048",
                                  L"Error Creating BOOT Thread in UDPs::UDPs\n", L"\u041F\u043E\u0438\u0441\u043A\n"}),
              0u);
    ::CloseHandle(write);
    std::string got;
    char buffer[512];
    DWORD n = 0;
    while (::ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0)
        got.append(buffer, n);
    ::CloseHandle(read);
    EXPECT_EQ(got, "Can't bind udp BOOT socket. Error code = 10048Error Creating BOOT Thread in UDPs::UDPs\n"
                   "\xD0\x9F\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA\n");
}

TEST(LogTest, AReaderThatIsGoneCostsTheLinesOnly)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(::CreatePipe(&read, &write, &inherit, 0));
    ::CloseHandle(read);
    EXPECT_EQ(RunLogChild(write, {L"first\n", L"second\n"}), 0u);
    ::CloseHandle(write);
}

TEST(LogTest, NoStandardOutputAtAll)
{
    EXPECT_EQ(RunLogChild(INVALID_HANDLE_VALUE, {L"nowhere\n"}), 0u);
}

}  // namespace
