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

void PostKey(HWND control, WPARAM key)
{
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// A left click in the middle of control, as the mouse gives it.
void ClickOn(HWND control)
{
    RECT box{};
    GetClientRect(control, &box);
    const LPARAM middle = MAKELPARAM((box.right - box.left) / 2, (box.bottom - box.top) / 2);
    PostMessageW(control, WM_MOUSEMOVE, 0, middle);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(control, WM_LBUTTONUP, 0, middle);
}

// However the focus came to a button, Enter presses it; however it came to
// an edit box or the list, Enter does nothing.
TEST(WindowKeys, EnterPressesTheButtonFocusedByTabOrClick)
{
    struct Case {
        bool byClick;
        int before;  // where the focus is first for a click; Tab leaves the stop before the target
        int target;
        bool presses;
        const char* what;
    };
    const Case cases[] = {
        {false, 0, IDC_BUTTON_SELECT, true, "Tab onto \"Выбрать\""},
        {true, IDC_EDIT_CAN, IDC_BUTTON_SELECT, true, "a click on \"Выбрать\""},
        {true, IDC_BUTTON_SELECT, IDC_BUTTON_SEARCH, true, "a click on the search button"},
        {true, IDC_BUTTON_SEARCH, IDC_EDIT_CAN, false, "a click in an edit box"},
        {true, IDC_BUTTON_SELECT, IDC_LIST_DEVICES, false, "a click in the list"},
        {false, 0, IDC_EDIT_IP[0], false, "Tab into an edit box"},
    };
    std::vector<int> commands;
    RunDialog(
        kOrvelConfigTemplate,
        [&](orvel::dialog::WindowBackend&, HWND dialog) {
            for (const Case& c : cases) {
                HWND target = GetDlgItem(dialog, c.target);
                HWND start = c.byClick ? GetDlgItem(dialog, c.before) : GetNextDlgTabItem(dialog, target, TRUE);
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(start), TRUE);
                ServeWindow(dialog);
                if (c.byClick)
                    ClickOn(target);
                else
                    PostKey(start, VK_TAB);
                ServeWindow(dialog);
                ASSERT_EQ(GetFocus(), target) << c.what;
                commands.clear();
                PostKey(target, VK_RETURN);
                ServeWindow(dialog);
                EXPECT_EQ(commands, c.presses ? std::vector<int>{c.target} : std::vector<int>{})
                    << "Enter after " << c.what;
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

// The dialog manager's own tab order, which Tab and Shift+Tab follow: the
// template's order of tab stops, starting on "Завершение работы".
TEST(WindowKeys, TabFollowsTheTemplateFromTheCloseButton)
{
    const std::vector<int> order = {2, 1001, 1002, 3,    4,    5, 1006, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                                    6, 1017, 1018, 1019, 1020, 7, 1021, 1022, 1023, 1024, 8,    1026, 9,    10};
    RunDialog(kOrvelConfigTemplate, [&](orvel::dialog::WindowBackend&, HWND dialog) {
        HWND first = GetFocus();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetDlgCtrlID(first), 2) << "first keyboard focus";
        std::vector<int> forward;
        HWND control = first;
        for (std::size_t i = 0; i < order.size(); ++i) {
            forward.push_back(GetDlgCtrlID(control));
            control = GetNextDlgTabItem(dialog, control, FALSE);
        }
        EXPECT_EQ(forward, order);
        EXPECT_EQ(control, first) << "Tab from the last stop wraps to the first";
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, first, TRUE)), 10) << "Shift+Tab from the first stop";
    });
}

}  // namespace
