// SPDX-License-Identifier: MIT
// The keyboard in the window on the Windows API, through the dialog
// manager's own handling: Enter presses the focused button and nothing else,
// Escape asks for cancel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using orvel::test::RunDialog;
using orvel::test::ServeWindow;

void PressOn(HWND dialog, int id, WPARAM key)
{
    HWND control = GetDlgItem(dialog, id);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    ServeWindow(dialog);
}

// One window for all cases: the test's window runs no command, so every press
// finds the same window.
TEST(WindowKeys, EnterPressesOnlyTheFocusedButton)
{
    struct Case {
        int focus;
        std::vector<int> commands;
        const char* what;
    };
    const Case cases[] = {
        {IDC_BUTTON_SELECT, {IDC_BUTTON_SELECT}, "a focused button"},
        {IDC_EDIT_CAN, {}, "an edit box (the search button is the template's last default button)"},
        {IDC_EDIT_IP[0], {}, "an octet's edit box"},
        {IDC_LIST_DEVICES, {}, "the device list"},
        {IDC_BUTTON_SEARCH, {IDC_BUTTON_SEARCH}, "the search button"},
    };
    std::vector<int> commands;
    RunDialog(
        kOrvelConfigTemplate,
        [&](orvel::dialog::WindowBackend&, HWND dialog) {
            for (const Case& c : cases) {
                commands.clear();
                PressOn(dialog, c.focus, VK_RETURN);
                EXPECT_EQ(commands, c.commands) << "Enter on " << c.what;
            }
        },
        &commands);
}

TEST(WindowKeys, EscapeAsksForCancelFromAnyControl)
{
    std::vector<int> commands;
    RunDialog(
        kOrvelConfigTemplate,
        [&](orvel::dialog::WindowBackend&, HWND dialog) {
            for (int focus : {IDC_EDIT_CAN, IDC_LIST_DEVICES, IDC_BUTTON_SEARCH}) {
                commands.clear();
                PressOn(dialog, focus, VK_ESCAPE);
                EXPECT_EQ(commands, std::vector<int>{IDCANCEL}) << "Escape on " << focus;
            }
        },
        &commands);
}

}  // namespace
