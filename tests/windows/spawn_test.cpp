// SPDX-License-Identifier: MIT
// Process start on Windows: the command line, where the program comes from,
// what the child inherits.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/sys/win32/command_line.h"
#include "platform/sys/win32/system_program.h"
#include "platform/sys/win32/wide_text.h"

namespace {

using orvel::sys::win32::CommandLine;
using orvel::sys::win32::ProgramPath;

// On success GetSystemDirectoryW returns the length without the ending null, so the string takes
// exactly that many characters. The path normally has no backslash at its end, so callers put one
// before a file name.
std::wstring SystemDirectory()
{
    wchar_t directory[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
    return std::wstring(directory, length);
}

std::string SystemDirectoryUtf8()
{
    return orvel::sys::win32::WideToUtf8(SystemDirectory());
}

// The last backslash stays in the result, so callers append a file name directly. The string is
// cut one character after that backslash.
std::string ThisFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return orvel::sys::win32::WideToUtf8(folder);
}

// What a Windows program's runtime makes of a command line.
std::vector<std::wstring> Split(const std::wstring& line)
{
    int count = 0;
    wchar_t** parts = ::CommandLineToArgvW(line.c_str(), &count);
    // The strings are copied here because CommandLineToArgvW gives the array and its texts as one
    // block, which the next line frees.
    std::vector<std::wstring> out(parts, parts + count);
    ::LocalFree(parts);
    return out;
}

TEST(CommandLineTest, EveryArgumentArrivesAsGiven)
{
    // The hard cases are backslashes before a quote: in a quoted argument that ends in a
    // backslash, an undoubled one would turn the closing quote into a literal character and
    // swallow the next argument.
    const std::vector<std::wstring> arguments = {
        L"C:\\Windows\\system32\\arp.exe",
        L"-d",
        L"10.1.2.3",
        L"",
        L"two words",
        L"tab\there",
        L"say \"hi\"",
        L"C:\\folder with blank\\",
        L"trailing\\\\",
        L"back\\\"slash",
        L"\\\\server\\share",
        L"\u0410\u0434\u0440\u0435\u0441",
        L"--",
    };
    // The first word of a command line is parsed by simpler rules than the rest, without backslash
    // escapes. A plain program name takes that place, so the other arguments are checked under the
    // ordinary rules.
    EXPECT_EQ(Split(L"program " + CommandLine(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()))), [&] {
        std::vector<std::wstring> expected{L"program"};
        expected.insert(expected.end(), arguments.begin() + 1, arguments.end());
        return expected;
    }());
    EXPECT_EQ(Split(CommandLine(arguments)), arguments);
}

TEST(CommandLineTest, PlainArgumentsStayUnquoted)
{
    EXPECT_EQ(CommandLine({L"C:\\Windows\\system32\\arp.exe", L"-d", L"10.1.2.3"}),
              L"C:\\Windows\\system32\\arp.exe -d 10.1.2.3");
    // A blank would split the path in two, and an empty argument would vanish without its pair of
    // quotes.
    EXPECT_EQ(CommandLine({L"C:\\Program Files\\x.exe", L""}), L"\"C:\\Program Files\\x.exe\" \"\"");
}

TEST(ProgramPathTest, ABareNameComesFromTheSystemDirectoryOnly)
{
    unsigned long error = 0;
    EXPECT_EQ(ProgramPath(L"arp", &error), SystemDirectory() + L"\\arp.exe");
    EXPECT_EQ(ProgramPath(L"arp.exe", &error), SystemDirectory() + L"\\arp.exe");
    EXPECT_EQ(ProgramPath(L"D:\\tools\\arp.exe", &error), L"D:\\tools\\arp.exe");
    EXPECT_EQ(ProgramPath(L"\\\\host\\share\\arp.exe", &error), L"\\\\host\\share\\arp.exe");
    // The variable started at 0 and must still read 0 after the four resolved paths.
    EXPECT_EQ(error, 0u);

    // A relative path would be looked up in the current folder.
    for (const wchar_t* relative : {L".\\arp.exe", L"bin\\arp.exe", L"C:arp.exe", L""}) {
        // Reset in each round, so that the code left by the previous path cannot satisfy the check
        // below. "C:arp.exe" is relative too: without a backslash after the colon it means the
        // current folder of drive C.
        error = 0;
        EXPECT_EQ(ProgramPath(relative, &error), L"") << orvel::sys::win32::WideToUtf8(relative);
        EXPECT_EQ(error, static_cast<unsigned long>(ERROR_BAD_PATHNAME));
    }
}

class SpawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs from the same folder apart. The file is deleted before the
        // test as well as after it, so a leftover report cannot pass for the new child's.
        m_report = ThisFolder() + "spawn_report_" + std::to_string(::GetCurrentProcessId()) + ".txt";
        std::wstring wide;
        orvel::sys::win32::Utf8ToWide(m_report, &wide);
        ::DeleteFileW(wide.c_str());
    }
    void TearDown() override
    {
        std::wstring wide;
        orvel::sys::win32::Utf8ToWide(m_report, &wide);
        ::DeleteFileW(wide.c_str());
    }
    // The child's report, once it has written it (at most 10 s).
    std::string Report()
    {
        // 200 rounds of 50 ms make the 10 s. A missing or half-written file lacks the marker that
        // begins the report's last line, so it is opened and read anew in the next round.
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(m_report, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("console-window=") != std::string::npos)
                return text.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // An empty report meets neither test's expectation, so a child that never reports fails
        // the test.
        return "";
    }
    std::string m_report;
};

// An inheritable, signalled event under a handle value far above the few
// that a new process uses itself, so that the child holds that value only
// when it inherited our handles.
class InheritableEvent {
public:
    InheritableEvent()
    {
        // The TRUE is the inherit flag. It only makes the handles inheritable; whether a child
        // gets them is decided by the process start.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        for (int i = 0; i < 300; ++i)
            m_events.push_back(::CreateEventW(&inherit, TRUE, TRUE, nullptr));
    }
    ~InheritableEvent()
    {
        for (HANDLE event : m_events)
            ::CloseHandle(event);
    }
    std::string Value() const
    {
        // Decimal text, because the value travels to the child as a command line argument.
        return std::to_string(reinterpret_cast<std::uintptr_t>(m_events.back()));
    }

private:
    std::vector<HANDLE> m_events;
};

// Spelled as UTF-8 bytes, so the value does not depend on the source file's encoding. The report
// must return the same bytes.
const char kCyrillic[] = "\xD0\x90\xD0\xB4\xD1\x80\xD0\xB5\xD1\x81";

TEST_F(SpawnTest, ChildGetsItsArgumentsAndNoHandleOfOurs)
{
    // Must exist before the start, or there would be nothing for the child to inherit.
    const InheritableEvent event;
    const std::string child = ThisFolder() + "spawn_child.exe";
    orvel::sys::Sys os;
    ASSERT_EQ(os.SpawnDetached({child, "report", m_report, event.Value(), "-d", "10.1.2.3", "two words", "say \"hi\"",
                                kCyrillic, ""}),
              0);
    // The mode word, the report path and the handle value are not echoed. The empty last argument
    // shows as the blank line before "handle=".
    EXPECT_EQ(Report(), "program=" + child + "\n-d\n10.1.2.3\ntwo words\nsay \"hi\"\n" + kCyrillic +
                            "\n\nhandle=closed\nconsole-window=none\n");
}

TEST_F(SpawnTest, TheChildWouldSeeAnInheritedHandle)
{
    // The same child started with inheritance, so the check above can fail.
    const InheritableEvent event;
    std::wstring child;
    orvel::sys::win32::Utf8ToWide(ThisFolder() + "spawn_child.exe", &child);
    std::wstring report;
    orvel::sys::win32::Utf8ToWide(m_report, &report);
    std::wstring value;
    orvel::sys::win32::Utf8ToWide(event.Value(), &value);
    // CreateProcessW may write into its command line, so the line is a modifiable string and not a
    // literal or a temporary.
    std::wstring line = CommandLine({child, L"report", report, value});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The fifth argument, TRUE, turns inheritance on; it is what this test is about.
    ASSERT_TRUE(::CreateProcessW(child.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &process));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_NE(Report().find("handle=inherited\n"), std::string::npos);
}

TEST_F(SpawnTest, FailuresAreTheSystemsCodes)
{
    orvel::sys::Sys os;
    EXPECT_EQ(os.SpawnDetached({}), ERROR_INVALID_PARAMETER);
    // A missing folder and a missing file in an existing folder have different codes, and both
    // must come through unchanged.
    EXPECT_EQ(os.SpawnDetached({"C:\\no\\such\\folder\\arp.exe", "-d", "10.0.0.5"}), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(os.SpawnDetached({SystemDirectoryUtf8() + "\\orvel-no-such-program.exe"}), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(os.SpawnDetached({"orvel-no-such-program"}), ERROR_FILE_NOT_FOUND);
    // Never from the current folder, where our own test programs are.
    EXPECT_EQ(os.SpawnDetached({"spawn_child", "log", "x"}), ERROR_FILE_NOT_FOUND);
    // The path form itself is refused, so the code differs from that of a program that was looked
    // for and not found.
    EXPECT_EQ(os.SpawnDetached({".\\spawn_child.exe", "log", "x"}), ERROR_BAD_PATHNAME);
}

TEST_F(SpawnTest, TheArpCommandStartsFromTheSystemDirectory)
{
    orvel::sys::Sys os;
    // The address is from a block reserved for documentation, so no real neighbour's entry is
    // touched. Zero says that the program started, not how it ended.
    EXPECT_EQ(os.SpawnDetached({"arp", "-d", "192.0.2.1"}), 0);
}

}  // namespace
