// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/enter_on_button.h"

#include "platform/dialog/win32/system_error.h"

namespace orvel::dialog::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 0x4F45;  // ours among a button's subclasses

bool IsEnter(const MSG& message)
{
    return (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) ||
           (message.message == WM_CHAR && message.wParam == L'\r');
}

LRESULT CALLBACK EnterOnButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                   DWORD_PTR /*data*/)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // The dialog manager hands the button a key it wants instead of
        // acting on the key itself.
        const LRESULT code = DefSubclassProc(button, message, wParam, lParam);
        const auto* asked = reinterpret_cast<const MSG*>(lParam);
        return asked != nullptr && IsEnter(*asked) ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            // As the dialog manager presses a button: its command to the dialog.
            SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r')
            return 0;  // the key's character: pressed already
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, &EnterOnButtonProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace

bool PressOnEnter(HWND button)
{
    if (SetWindowSubclass(button, &EnterOnButtonProc, kSubclassId, 0) == FALSE) {
        ReportSystemError("SetWindowSubclass");
        return false;
    }
    return true;
}

}  // namespace orvel::dialog::win32
