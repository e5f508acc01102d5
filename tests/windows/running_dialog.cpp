// SPDX-License-Identifier: MIT
#include "tests/windows/running_dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

namespace {

// Runs a test body inside a real modal dialog and gives tests a way to pump its messages.
// RunDialog waits for a usable desktop, creates the window and enters its loop; the creation event
// posts the body, which runs there and then ends the loop with this code. RunDialog expects the
// same code back, so a window that ended otherwise fails the test.
constexpr int kCancel = 2;

class BodyEvents final : public dialog::WindowEvents {
public:
    BodyEvents(const DialogBody& body, std::vector<int>* commands) : m_body(body), m_commands(commands) {}

    void Attach(dialog::WindowBackend* window)
    {
        m_window = window;
    }

    bool OnCreated() override
    {
        // Posted, so that the body runs with the window shown and its loop running.
        m_window->Post([this] {
            m_body(*m_window, FindDialog());
            m_window->EndModal(kCancel);
        });
        return true;
    }
    void OnCommand(int id, int /*notifyCode*/) override
    {
        if (m_commands != nullptr)
            m_commands->push_back(id);
    }
    void OnTimer(std::uintptr_t /*id*/) override {}
    bool OnPaint(dialog::PaintSurface& /*surface*/) override
    {
        return false;
    }
    void OnEndModal(int /*result*/) override {}

private:
    static BOOL CALLBACK TakeDialog(HWND window, LPARAM found)
    {
        // Room for 15 characters and the terminator; a longer class name is cut and cannot equal
        // the 6-character name of the system's dialog class.
        wchar_t className[16]{};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) != L"#32770")
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        // FALSE ends the enumeration at the first dialog; without a match the caller's handle
        // stays null.
        return FALSE;
    }
    static HWND FindDialog()
    {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &BodyEvents::TakeDialog, reinterpret_cast<LPARAM>(&dialog));
        return dialog;
    }

    // A reference, not a copy: the body must outlive the modal run, which it does because
    // RunDialog returns only afterwards.
    const DialogBody& m_body;
    std::vector<int>* m_commands;
    dialog::WindowBackend* m_window = nullptr;
};

// Wine starts its desktop with the first program of a fresh server, and a
// window made before the desktop is up fails (error 1400); on a loaded
// machine that takes seconds. Wait for it once.
void WaitForDesktop()
{
    constexpr ULONGLONG kWaitMs = 60000;
    // A static initialiser, so the probing happens once per process and later calls reuse its
    // result, a failure included.
    static const bool ready = [] {
        const ULONGLONG deadline = GetTickCount64() + kWaitMs;
        do {
            HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
            if (probe != nullptr) {
                DestroyWindow(probe);
                return true;
            }
            Sleep(100);
        } while (GetTickCount64() < deadline);
        return false;
    }();
    ASSERT_TRUE(ready) << "no desktop to make windows on within " << kWaitMs / 1000 << " s";
}

}  // namespace

void ServeWindow(HWND dialog)
{
    MSG message{};
    // The null window filter takes messages for every window of this thread, not just the dialog.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // A message that IsDialogMessageW handled is already dispatched; dispatching it again
        // would deliver it twice.
        if (IsDialogMessageW(dialog, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void RunDialog(const dialog::DialogTemplate& dialogTemplate, const DialogBody& body, std::vector<int>* commands)
{
    WaitForDesktop();
    BodyEvents events(body, commands);
    std::unique_ptr<dialog::WindowBackend> window = dialog::CreatePlatformWindowBackend(dialogTemplate, events);
    ASSERT_NE(window, nullptr);
    // Must precede Create, because OnCreated posts through this pointer.
    events.Attach(window.get());
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->RunModal(), kCancel);
}

}  // namespace orvel::test
