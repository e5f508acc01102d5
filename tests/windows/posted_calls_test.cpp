// SPDX-License-Identifier: MIT
// Calls handed to the window's thread from other threads: all of them run, on
// the window's thread, in the order they were posted, also from a loop that
// one of them starts (as a message box does), and a flood does not fill the
// system's message queue.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"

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

}  // namespace
