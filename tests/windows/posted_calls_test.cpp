// SPDX-License-Identifier: MIT
// Calls handed to the window's thread from other threads: all of them run, on
// the window's thread, in the order they were posted, also from a loop that
// one of them starts (as a message box does), a flood does not fill the
// system's message queue, and the operator's keys and clicks are not kept
// waiting behind a chain of calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using orvel::test::RunDialog;
using orvel::test::ServeWindow;

// More than the system's 10,000 posted messages per queue.
constexpr int kCalls = 20000;

// Serves the window until done() or the time is up.
template <typename Done>
bool ServeUntil(HWND dialog, Done done)
{
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (!done()) {
        if (GetTickCount64() > deadline)
            return false;
        ServeWindow(dialog);
        Sleep(1);
    }
    return true;
}

TEST(PostedCalls, EveryCallRunsOnTheWindowsThreadInPostedOrder)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend& window, HWND dialog) {
        const DWORD windowThread = GetCurrentThreadId();
        std::vector<int> ran;
        std::atomic<int> offThread{0};
        std::thread poster([&] {
            for (int i = 0; i < kCalls; ++i) {
                window.Post([&, i] {
                    if (GetCurrentThreadId() != windowThread)
                        ++offThread;
                    ran.push_back(i);
                });
            }
        });
        poster.join();
        ASSERT_TRUE(ServeUntil(dialog, [&] { return ran.size() == static_cast<std::size_t>(kCalls); }))
            << ran.size() << " of " << kCalls << " calls ran";
        EXPECT_EQ(offThread.load(), 0);
        for (int i = 0; i < kCalls; ++i) {
            if (ran[static_cast<std::size_t>(i)] != i) {
                ADD_FAILURE() << "call " << i << " ran as number " << ran[static_cast<std::size_t>(i)];
                break;
            }
        }
    });
}

TEST(PostedCalls, ALoopThatACallStartsServesTheRestInOrder)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend& window, HWND dialog) {
        std::vector<int> ran;
        bool nestedDone = false;
        window.Post([&] {
            ran.push_back(0);
            // What a message box's loop does while it is open.
            nestedDone = ServeUntil(dialog, [&] { return ran.size() == 3; });
            ran.push_back(99);
        });
        window.Post([&] { ran.push_back(1); });
        window.Post([&] { ran.push_back(2); });
        ASSERT_TRUE(ServeUntil(dialog, [&] { return ran.size() == 4; }));
        EXPECT_TRUE(nestedDone);
        EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 99}));
    });
}

// Real input, through the system's input queue (a posted WM_KEYDOWN would
// not wait where the operator's keys do).
void SendKey(WORD key)
{
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u) << "SendInput: " << GetLastError();
}

void ClickOn(HWND control)
{
    RECT box{};
    ASSERT_NE(GetWindowRect(control, &box), FALSE);
    const int x = (box.left + box.right) / 2;
    const int y = (box.top + box.bottom) / 2;
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(3, inputs, sizeof(INPUT)), 3u) << "SendInput: " << GetLastError();
}

// A chain of calls, each posting the next as a listing's slices do: the
// system would hand out every one of them before the input that waits.
TEST(PostedCalls, InputThatWaitsIsServedBetweenTheCallsOfAChain)
{
    constexpr int kChain = 500;
    struct Case {
        const char* what;
        std::function<void(HWND dialog)> act;
        // Whether the input has taken effect.
        std::function<bool(HWND dialog, HWND focusBefore, const std::vector<int>& commands)> done;
    };
    const Case cases[] = {
        {"Tab", [](HWND) { SendKey(VK_TAB); },
         [](HWND, HWND focusBefore, const std::vector<int>&) { return GetFocus() != focusBefore; }},
        {"a click on a button", [](HWND dialog) { ClickOn(GetDlgItem(dialog, IDC_BUTTON_SELECT)); },
         [](HWND, HWND, const std::vector<int>& commands) {
             return std::find(commands.begin(), commands.end(), IDC_BUTTON_SELECT) != commands.end();
         }},
    };
    std::vector<int> commands;
    RunDialog(
        kOrvelConfigTemplate,
        [&](orvel::dialog::WindowBackend& window, HWND dialog) {
            SetForegroundWindow(dialog);
            for (const Case& c : cases) {
                commands.clear();
                HWND focusBefore = GetFocus();
                int ran = 0;
                int ranBeforeEffect = -1;  // links that ran before one saw the input's effect
                std::function<void()> link = [&] {
                    if (ranBeforeEffect < 0 && c.done(dialog, focusBefore, commands))
                        ranBeforeEffect = ran;
                    if (++ran < kChain)
                        window.Post(link);
                };
                window.Post(link);
                c.act(dialog);
                ASSERT_TRUE(ServeUntil(dialog, [&] { return ran == kChain; })) << c.what;
                EXPECT_TRUE(c.done(dialog, focusBefore, commands)) << c.what << " never took effect";
                // Served once the first link has seen it waiting, not after the chain.
                EXPECT_GE(ranBeforeEffect, 0) << c.what << " waited for all " << kChain << " calls";
                EXPECT_LE(ranBeforeEffect, 2) << c.what;
            }
        },
        &commands);
}

}  // namespace
