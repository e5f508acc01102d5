// SPDX-License-Identifier: MIT
#include "tests/windows/running_dialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

namespace {

constexpr int kCancel = 2;

class BodyEvents final : public dialog::WindowEvents {
public:
    BodyEvents(const DialogBody& body) : m_body(body) {}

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
    void OnCommand(int /*id*/, int /*notifyCode*/) override {}
    void OnTimer(std::uintptr_t /*id*/) override {}
    bool OnPaint(dialog::PaintSurface& /*surface*/) override
    {
        return false;
    }
    void OnEndModal(int /*result*/) override {}

private:
    static BOOL CALLBACK TakeDialog(HWND window, LPARAM found)
    {
        wchar_t className[16]{};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) != L"#32770")
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    static HWND FindDialog()
    {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &BodyEvents::TakeDialog, reinterpret_cast<LPARAM>(&dialog));
        return dialog;
    }

    const DialogBody& m_body;
    dialog::WindowBackend* m_window = nullptr;
};

}  // namespace

void RunDialog(const dialog::DialogTemplate& dialogTemplate, const DialogBody& body)
{
    BodyEvents events(body);
    std::unique_ptr<dialog::WindowBackend> window = dialog::CreateWindowBackend(dialogTemplate, events);
    ASSERT_NE(window, nullptr);
    events.Attach(window.get());
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->RunModal(), kCancel);
}

}  // namespace orvel::test
