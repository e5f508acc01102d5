// SPDX-License-Identifier: MIT
// The diagnostic log on Windows: standard output, also when it is redirected.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/win32/command_line.h"
#include "platform/sys/win32/unique_handle.h"
#include "platform/sys/win32/wide_text.h"
#include "tests/support/flooded_log.h"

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

// Starts spawn_child.exe with arguments after its name and the given
// standard handles; its process handle, or none.
orvel::sys::win32::KernelHandle StartChild(const std::vector<std::wstring>& arguments, HANDLE input, HANDLE output,
                                           HANDLE error)
{
    std::vector<std::wstring> all{Child()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::wstring line = orvel::sys::win32::CommandLine(all);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(all[0].c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return orvel::sys::win32::KernelHandle();
    ::CloseHandle(process.hThread);
    return orvel::sys::win32::KernelHandle(process.hProcess);
}

// Runs spawn_child.exe log TEXT... with output as its standard output and
// returns its exit code.
DWORD RunLogChild(HANDLE output, const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> arguments{L"log"};
    arguments.insert(arguments.end(), texts.begin(), texts.end());
    const orvel::sys::win32::KernelHandle child =
        StartChild(arguments, INVALID_HANDLE_VALUE, output, INVALID_HANDLE_VALUE);
    if (!child.valid())
        return 0xFFFFFFFF;
    ::WaitForSingleObject(child.get(), 20000);
    DWORD code = 0xFFFFFFFE;
    ::GetExitCodeProcess(child.get(), &code);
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

// What came through the pipe within timeoutMs, up to its end or, when given,
// up to a text that ends with until. Looked at, never waited in, so a child
// that writes nothing cannot hold the test.
std::string ReadFor(HANDLE pipe, DWORD timeoutMs, const std::string& until = std::string())
{
    std::string got;
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (::GetTickCount64() < deadline) {
        DWORD ready = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr))
            return got;  // the writer has gone and everything is read
        if (ready == 0) {
            ::Sleep(5);
            continue;
        }
        std::string buffer(ready, '\0');
        DWORD n = 0;
        if (!::ReadFile(pipe, buffer.data(), ready, &n, nullptr))
            return got;
        got.append(buffer, 0, n);
        if (!until.empty() && got.size() >= until.size() &&
            got.compare(got.size() - until.size(), until.size(), until) == 0)
            return got;
    }
    return got;
}

// The reader of a real pipe stays but stops reading while the child logs far
// more than the pipe and the log's backlog hold: the child's logging thread
// goes on, and once the reader reads again it gets the lines before the
// stall, the count of those dropped, and the lines logged just before the end.
TEST(LogTest, AStalledReaderCostsDroppedLinesOnlyAndIsToldHowMany)
{
    constexpr int kLines = 40000;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr, inRead = nullptr,
           inWrite = nullptr;
    ASSERT_TRUE(::CreatePipe(&outRead, &outWrite, &inherit, 0));
    ASSERT_TRUE(::CreatePipe(&errRead, &errWrite, &inherit, 0));
    ASSERT_TRUE(::CreatePipe(&inRead, &inWrite, &inherit, 0));
    const orvel::sys::win32::KernelHandle out(outRead), err(errRead), in(inWrite);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    const orvel::sys::win32::KernelHandle child =
        StartChild({L"flood", std::to_wstring(kLines)}, inRead, outWrite, errWrite);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    ::CloseHandle(inRead);
    ASSERT_TRUE(child.valid());

    // Nothing reads standard output meanwhile: a log that waited for the
    // reader would never get its thread to the end.
    const bool posted = ReadFor(err.get(), 60000, "posted\n") == "posted\n";
    std::string written;
    DWORD sent = 0;
    if (posted && ::WriteFile(in.get(), "g", 1, &sent, nullptr))
        written = ReadFor(out.get(), 60000);
    EXPECT_TRUE(posted) << "logging waited for the reader";
    if (::WaitForSingleObject(child.get(), 20000) != WAIT_OBJECT_0)
        ::TerminateProcess(child.get(), 99);
    ::WaitForSingleObject(child.get(), 20000);
    DWORD code = 0xFFFFFFFF;
    ::GetExitCodeProcess(child.get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(orvel::test::CheckFloodedLog(written, kLines), "");
}

TEST(LogTest, NoStandardOutputAtAll)
{
    EXPECT_EQ(RunLogChild(INVALID_HANDLE_VALUE, {L"nowhere\n"}), 0u);
}

}  // namespace
