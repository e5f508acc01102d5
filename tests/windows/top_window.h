// SPDX-License-Identifier: MIT
// The test drivers' way to find a program's window: its visible top-level
// window whose caption begins with a given text.
#pragma once

#include <windows.h>

#include <string>

namespace orvel::test {

struct TopWindow {
    HWND window = nullptr;
    std::wstring caption;
};

inline TopWindow FindTopWindow(DWORD process, const wchar_t* captionStart)
{
    struct Search {
        DWORD process;
        const wchar_t* captionStart;
        TopWindow found;
    } search{process, captionStart, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t text[256] = {};
            ::GetWindowTextW(window, text, 256);
            if (owner != s->process || std::wstring(text).rfind(s->captionStart, 0) != 0 || !::IsWindowVisible(window))
                return TRUE;
            s->found = {window, text};
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace orvel::test
