// SPDX-License-Identifier: MIT
// The test drivers' way to run a command line to its end: the line goes to
// the system as it is (an NSIS uninstaller wants "_?=FOLDER" unquoted at its
// end, spaces and all), and the wait covers every process it starts, held in
// a job object (an uninstaller goes on in a copy of itself).
#pragma once

#include <windows.h>

#include <string>

#include "platform/sys/win32/unique_handle.h"

namespace orvel::test {

/// The exit code of the command once it and what it started have ended (at
/// most 120 s each), or -1 when it does not start.
inline long RunToEnd(std::wstring line)
{
    // Wine starts its desktop process when a program first asks for the
    // desktop: here, outside the job, whose end would otherwise wait for it.
    ::GetDesktopWindow();
    sys::win32::KernelHandle job{::CreateJobObjectW(nullptr, nullptr)};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                          &started))
        return -1;
    sys::win32::KernelHandle process{started.hProcess};
    sys::win32::KernelHandle thread{started.hThread};
    const bool held = job.valid() && ::AssignProcessToJobObject(job.get(), process.get());
    ::ResumeThread(thread.get());
    ::WaitForSingleObject(process.get(), 120000);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.get(), &code);
    for (int i = 0; held && i < 1200; ++i) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (!::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &info, sizeof info, nullptr) ||
            info.ActiveProcesses == 0)
            break;
        ::Sleep(100);
    }
    return static_cast<long>(code);
}

}  // namespace orvel::test
