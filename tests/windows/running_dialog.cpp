// SPDX-License-Identifier: MIT
#include "tests/windows/running_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/windows/wine_desktop.h"

namespace orvel::test {

namespace {

// The result that the posted call gives EndModal and that RunDialog expects back from RunModal, so
// a window that ended with another result fails the test.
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
            m_body(*m_window, ThreadDialog());
            // A failed ASSERT inside body returns from body alone, so this line still runs and the
            // modal loop ends.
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
    // Kept by reference: the caller's body has to live until RunModal returns, as it does for
    // RunDialog's parameter.
    const DialogBody& m_body;
    std::vector<int>* m_commands;
    dialog::WindowBackend* m_window = nullptr;
};

// Once for the program: every test after the first finds the desktop up.
void WaitForDesktopOnce()
{
    constexpr DWORD kWaitMs = 60000;
    // A static is set once, so after a failed wait each later test fails at once instead of
    // waiting another 60 s.
    static const DWORD error = WaitForDesktop(kWaitMs);
    ASSERT_EQ(error, 0u) << "no desktop to make windows on within " << kWaitMs / 1000 << " s";
}

}  // namespace

void ServeWindow(HWND dialog)
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // IsDialogMessageW dispatches what it handles itself, such as Tab; dispatching that
        // message here too would deliver it twice.
        if (IsDialogMessageW(dialog, &message) == FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void RunDialog(const dialog::DialogTemplate& dialogTemplate, const DialogBody& body, std::vector<int>* commands)
{
    WaitForDesktopOnce();
    BodyEvents events(body, commands);
    // Declared after events, so it is destroyed first and its events object outlives it.
    std::unique_ptr<dialog::WindowBackend> window = dialog::CreatePlatformWindowBackend(dialogTemplate, events);
    ASSERT_NE(window, nullptr);
    // OnCreated posts through the attached pointer, so this has to come before Create.
    events.Attach(window.get());
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->RunModal(), kCancel);
}

}  // namespace orvel::test
