// SPDX-License-Identifier: MIT
// The main window on a fake Sys and a fake window (no display) with a real
// transport, and everything a
// command does rendered as one timeline of text lines, "<ms> <what>":
//   "0 send 10.0.0.255:50026 cfg aa"      a datagram (" refused" when the kernel would refuse it)
//   "500 sleep 500 @8"                    a sleep and the progress position during it
//   "500 push @8" / "0 read"              UpdateData(false) with the position / UpdateData(true)
//   "0 read stopped"                      a read-back that a length check stopped
//   "0 box Предупреждение: <text>"        a message box (caption "(app)" for the application name)
//   "2000 spawn arp -d 10.0.0.5"          a process start, argv joined by blanks
//   "2000 log CreateProcess failed (2).\n"
// Payloads: "cfg <opcode>", a set request with what it carries ("cfg a1
// mac=12:34:..", "cfg a2 ip=.. mask=.. gw=..", "cfg a4 can=28"), any other
// packet with " [i]=xx" for every other non-zero byte; "app <type>/<length>"
// likewise for a decoded frame. Plain C++: it runs on Linux and as a Windows
// program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_sys.h"
#include "tests/support/fake_window.h"
#include "tests/support/window_harness.h"
#include "ui/orvel_configdlg.h"

namespace orvel::test {

/// Timeline lines, UTF-8.
using Lines = std::vector<std::string>;

class RecordingDlg : public COrvel_configDlg {
public:
    using COrvel_configDlg::COrvel_configDlg;
    std::function<void(bool save, bool failed)> onExchange;

protected:
    void DoDataExchange(orvel::dialog::CDataExchange* pDX) override;
};

class CommandBench {
public:
    /// One adapter 10.0.0.1/24 (broadcast 10.0.0.255) unless told otherwise;
    /// withTransport false: the window starts without one.
    explicit CommandBench(std::vector<sys::AdapterAddress> adapters = {{"eth0", "10.0.0.1", "255.255.255.0"}},
                          bool withTransport = true);
    ~CommandBench();
    CommandBench(const CommandBench&) = delete;
    CommandBench& operator=(const CommandBench&) = delete;

    RecordingDlg& Dlg()
    {
        return *m_dlg;
    }
    FakeWindow& Window()
    {
        return *m_windows.Last();
    }
    FakeSys& Fake()
    {
        return m_fake;
    }

    /// Pushes the members into the controls and starts a new timeline at 0 ms.
    void Begin();
    Lines Timeline() const;
    /// A table of lines as in the header comment; blank lines skipped, blanks
    /// around a line dropped, "{arp}" replaced by the flush command in use.
    static Lines Table(const std::string& text);
    /// "arp -d" or "ip neigh flush to", as ArpFlushArgv starts it here.
    static std::string ArpWords();

private:
    FakeSys m_fake;
    ScopedFakeSys m_scoped{m_fake};
    ScopedFakeWindows m_windows;
    WindowHarness m_harness;
    RecordingDlg* m_dlg = nullptr;
    bool m_recording = false;
    std::uint64_t m_startMs = 0;
};

/// The lines with every occurrence of from replaced by to.
Lines Replaced(Lines lines, const std::string& from, const std::string& to);

/// For EXPECT_PRED_FORMAT2: equal timelines, or both printed one line a row
/// (UTF-8 as it is) with the first line that differs.
::testing::AssertionResult SameLines(const char* actualExpr, const char* expectedExpr, const Lines& actual,
                                     const Lines& expected);

}  // namespace orvel::test

/// Timelines compared line by line.
#define EXPECT_LINES(actual, expected) EXPECT_PRED_FORMAT2(::orvel::test::SameLines, actual, expected)
