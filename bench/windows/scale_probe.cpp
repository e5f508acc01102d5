// SPDX-License-Identifier: MIT
// The scale benchmark's eyes and hands on the window from outside, as another
// program on the desktop: it finds the configurator's window, presses
// "Поиск устройств" once told "go" on standard input, reports the list's
// growth, and while the list grows presses Tab now and then as the operator
// would (real input, through the system's input queue) and times how long
// until the focus moves. Lines on standard output:
//   found pid=P                 the window is there (its process)
//   pressed                     the search button was pressed
//   count N                     the list holds N lines (on every change)
//   key MS at T                 a Tab pressed T ms after the search took MS ms to move the focus
//   done lines=N keys=K key_wait_max_ms=M peak_memory_bytes=B memory_bytes=B
//   window_scale_probe.exe WANTED_LINES [SETTLE_MS] [LIMIT_S] [KEY_EVERY_MS]
// Ends when the list holds WANTED_LINES, or has not grown for SETTLE_MS, or
// after LIMIT_S seconds.
#include "platform/dialog/win32/windows_api.h"
// After the Windows headers, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/windows/now_ms.h"
#include "ui/resource_ids.h"

namespace {

using orvel::bench::NowMs;

constexpr UINT kSendTimeoutMs = 10000;
constexpr DWORD kFindMs = 60000;
constexpr DWORD kKeyLimitMs = 30000;  // a key that waits longer counts as this

BOOL CALLBACK MatchWindow(HWND window, LPARAM found)
{
    wchar_t className[16]{};
    GetClassNameW(window, className, 16);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() && std::wstring(className) == L"#32770" && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_LIST_DEVICES) != nullptr && GetDlgItem(window, IDC_BUTTON_SEARCH) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindConfigurator()
{
    const ULONGLONG deadline = GetTickCount64() + kFindMs;
    do {
        HWND found = nullptr;
        EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&found));
        if (found != nullptr)
            return found;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

void PressTab()
{
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_TAB;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void Line(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: window_scale_probe.exe WANTED_LINES [SETTLE_MS] [LIMIT_S] [KEY_EVERY_MS]\n", stderr);
        return 2;
    }
    const int wanted = std::atoi(argv[1]);
    const double settleMs = argc > 2 ? std::atof(argv[2]) : 5000;
    const double limitMs = (argc > 3 ? std::atof(argv[3]) : 600) * 1000;
    const DWORD keyEveryMs = argc > 4 ? static_cast<DWORD>(std::atoi(argv[4])) : 250;

    HWND window = FindConfigurator();
    if (window == nullptr) {
        Line("error no window");
        return 1;
    }
    HWND list = GetDlgItem(window, IDC_LIST_DEVICES);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    Line("found pid=" + std::to_string(pid));

    char go[16]{};
    if (std::fgets(go, sizeof go, stdin) == nullptr)
        return 1;
    SetForegroundWindow(window);
    const double pressed = NowMs();
    PostMessageW(GetDlgItem(window, IDC_BUTTON_SEARCH), BM_CLICK, 0, 0);
    Line("pressed");

    std::atomic<int> count{0};
    std::atomic<bool> done{false};
    std::atomic<int> keys{0};
    std::atomic<long long> longestKeyUs{0};
    // Keys from the first line on, while the listing runs: the search
    // sequence itself holds the window's thread by design.
    std::thread presser([&] {
        while (!done.load()) {
            if (count.load() == 0) {
                Sleep(5);
                continue;
            }
            HWND before = FocusOf(window);
            const double start = NowMs();
            PressTab();
            double waited = 0;
            while ((waited = NowMs() - start) < kKeyLimitMs && FocusOf(window) == before)
                Sleep(1);
            ++keys;
            const auto us = static_cast<long long>(waited * 1000);
            longestKeyUs.store(std::max(longestKeyUs.load(), us));
            char text[64];
            std::snprintf(text, sizeof text, "key %.1f at %.0f", waited, start - pressed);
            Line(text);
            Sleep(keyEveryMs);
        }
    });

    int last = -1;
    double grewAt = NowMs();
    for (;;) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result) != 0) {
            const int now = static_cast<int>(result);
            if (now != last) {
                last = now;
                count = now;
                grewAt = NowMs();
                Line("count " + std::to_string(now));
            }
        }
        const double t = NowMs();
        if (last >= wanted || (last > 0 && t - grewAt > settleMs) || t - pressed > limitMs)
            break;
        Sleep(2);
    }
    done = true;
    presser.join();

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (process == nullptr || GetProcessMemoryInfo(process, &memory, sizeof(memory)) == FALSE)
        memory = PROCESS_MEMORY_COUNTERS{};
    char text[256];
    std::snprintf(text, sizeof text,
                  "done lines=%d keys=%d key_wait_max_ms=%.1f peak_memory_bytes=%zu memory_bytes=%zu", last,
                  keys.load(), static_cast<double>(longestKeyUs.load()) / 1000.0, memory.PeakWorkingSetSize,
                  memory.WorkingSetSize);
    Line(text);
    return 0;
}
