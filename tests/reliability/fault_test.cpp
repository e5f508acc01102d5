// SPDX-License-Identifier: MIT
// The window over a transport whose system calls fail on demand: each fault
// gives its one log line and its effect on receiving, and the window still
// initialises, runs every command to its end and renders what its running
// channels take. Sleeps are virtual here; the transport and its sockets are real.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "net/udps.h"
#include "tests/support/case_name.h"
#include "ui/resource_ids.h"
#include "window_lab.h"

namespace orvel::test {
namespace {

struct FaultCase {
    const char* name;
    const char* call;
    int nth;  // 1-based call from the window's start; 0: every call once the window runs
    int code;
    const char* log;  // the one line construction logs; nullptr: none
    bool bootRuns;
    bool appRuns;
    // Of the setting command's 16 sends (12 of them broadcast polls): what it logs.
    std::vector<std::string> commandLogs;
    unsigned commandSleptMs;
};

std::vector<std::string> Times(int n, const std::string& line)
{
    return std::vector<std::string>(static_cast<std::size_t>(n), line);
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> joined;
    for (const std::vector<std::string>& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

const FaultCase kFaults[] = {
    {"no fault", "", -1, 0, nullptr, true, true, {}, 9100},
    {"BOOT socket",
     "OpenUdpSocket",
     1,
     EMFILE,
     "Can't create udp BOOT socket. Error code = 24",
     false,
     false,
     {},
     9100},
    {"BOOT bind", "Bind", 1, EADDRINUSE, "Can't bind udp BOOT socket. Error code = 98", false, false, {}, 9100},
    {"BOOT thread", "StartThread", 1, EAGAIN, "Error Creating BOOT Thread in UDPs::UDPs\n", false, false, {}, 9100},
    {"APP socket", "OpenUdpSocket", 2, ENFILE, "Can't create udp APP socket. Error code = 23", true, false, {}, 9100},
    {"APP bind", "Bind", 2, EACCES, "Can't bind udp APP socket. Error code = 13", true, false, {}, 9100},
    {"APP thread", "StartThread", 2, EAGAIN, "Error Creating APP Thread in UDPs::UDPs\n", true, false, {}, 9100},
    {"receive buffer option", "SetOption", 1, ENOBUFS, nullptr, true, true, {}, 9100},
    {"send socket", "OpenUdpSocket", 0, EMFILE, nullptr, true, true,
     Times(16, "Can't create udp socket. Error code = 24"), 9100},
    {"broadcast permission", "SetOption", 0, EPERM, nullptr, true, true,
     Times(12, "Can't set  SO_BROADCAST in func UDPs::SendBroadcastRequest\n"), 9100},
    {"sendto", "SendTo", 0, ENETUNREACH, nullptr, true, true,
     // Each under its own send: the set and two commits, twelve polls, the final query.
     Join({Times(3, "Can't send message in func UDPs::SendRequest. ErrNo=101\n"),
           Times(12, "Can't send message in func UDPs::SendBroadcastRequest. ErrNo=101\n"),
           Times(1, "Can't send message in func UDPs::SendRequest. ErrNo=101\n")}),
     9100},
    // The commit sequence stops after its second sleep; the final query still goes.
    {"process start", "SpawnDetached", 0, ENOENT, nullptr, true, true, {"CreateProcess failed (2).\n"}, 2000},
};

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.name;
}

class Faults : public WindowLab, public testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, LogTheirLineAndTheWindowRunsOn)
{
    const FaultCase& fault = GetParam();
    Os().SetVirtual(true);
    const bool duringStart = fault.nth > 0;
    if (duringStart)
        Os().Fail(fault.call, fault.nth, fault.code);
    StartWindow();
    if (HasFatalFailure())
        return;
    Os().ClearFaults();
    if (fault.log == nullptr) {
        EXPECT_EQ(Os().Logs(), std::vector<std::string>{});
    } else {
        EXPECT_EQ(Os().Logs(), std::vector<std::string>{fault.log});
    }
    ASSERT_NE(Transport(), nullptr);
    EXPECT_EQ(Transport()->m_nAddrCount, 1) << "the table comes first, whatever fails";

    // Initialised in full: the first tick shows the mode word.
    Tick();
    EXPECT_EQ(Text(IDC_STATIC_MODE), "Отключен");
    EXPECT_EQ(Window().m_progress.GetPos(), 0);

    if (!duringStart && fault.nth == 0)
        Os().Fail(fault.call, 0, fault.code);
    // Every command runs to its end.
    Window().OnSearch();
    Window().m_listDevices.AddString(dialog::CString::FromUtf8(ApplicationLine(kDevice)));
    Window().m_listDevices.SetCurSel(0);
    Window().OnSelect();
    Window().OnSwitch();
    Window().OnSetMac();
    Window().OnSetNet();
    Window().m_strMode = "Настройка";
    Window().m_strIp = dialog::CString::FromUtf8(Dotted(kDevice));
    Window().m_strNewCanSpeed = "500";
    Window().UpdateData(false);
    Os().ClearRecords();
    boxes.clear();
    Window().OnSetCanSpeed();
    EXPECT_EQ(Os().Logs(), fault.commandLogs);
    EXPECT_EQ(Os().SleptMs(), fault.commandSleptMs);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Window().m_progress.GetPos(), 0);
    Os().ClearFaults();

    // What arrives now is rendered by the channels that run, and only by them.
    const Quad replying{10, 79, 1, 5};
    const Quad announcing{10, 79, 2, 5};
    const std::vector<std::string> before = Lines();
    ASSERT_TRUE(Send(PORT_APP_HOST, Announcement(announcing)));
    ASSERT_TRUE(Send(PORT_BOOT_HOST, Reply(replying)));
    if (fault.bootRuns) {
        ASSERT_TRUE(WaitHandled(PORT_BOOT_HOST));
    }
    if (fault.appRuns) {
        ASSERT_TRUE(WaitHandled(PORT_APP_HOST));
    }
    if (!fault.bootRuns && !fault.appRuns)
        ::usleep(300 * 1000);  // nothing can tell that nothing came; give it the time a reply needs
    Render();
    std::vector<std::string> expected = before;
    if (fault.bootRuns)
        expected.push_back(SettingsLine(replying));
    if (fault.appRuns)
        expected.push_back(ApplicationLine(announcing));
    std::vector<std::string> lines = Lines();
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Os().Returned(PORT_APP_HOST), fault.appRuns ? 1u : 0u);
    if (fault.bootRuns) {
        EXPECT_EQ(Shown().ip, Dotted(replying));
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, Faults, testing::ValuesIn(kFaults), CaseName<FaultCase>);

}  // namespace
}  // namespace orvel::test
