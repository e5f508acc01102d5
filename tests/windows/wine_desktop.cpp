// SPDX-License-Identifier: MIT
#include "tests/windows/wine_desktop.h"

#include <string>

namespace orvel::test {

namespace {

BOOL CALLBACK TakeDialog(HWND window, LPARAM found)
{
    // Longer class names are cut to 15 characters, which still cannot match the six of the dialog
    // class.
    wchar_t className[16]{};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

DWORD WaitForDesktop(DWORD waitMs)
{
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (;;) {
        HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (window != nullptr) {
            DestroyWindow(window);
            return 0;
        }
        // Read at once, before another call can replace it.
        const DWORD error = GetLastError();
        // The time is checked only after a try, so a wait of 0 still makes one attempt.
        if (GetTickCount64() >= deadline)
            return error;
        Sleep(100);
    }
}

HWND ThreadDialog()
{
    HWND dialog = nullptr;
    // The callback ends the search at the first dialog; with none, the pointer stays null.
    EnumThreadWindows(GetCurrentThreadId(), &TakeDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

}  // namespace orvel::test
