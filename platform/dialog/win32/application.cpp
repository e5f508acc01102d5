// SPDX-License-Identifier: MIT
// The platform's side of the program's run and of the window factory.
#include <string>

#include "platform/dialog/win32/system_error.h"
#include "platform/dialog/win32/wide_text.h"
#include "platform/dialog/win32/win32_window.h"
#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog {

std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events)
{
    return std::make_unique<win32::Win32Window>(dialogTemplate, events);
}

std::u16string ApplicationName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            win32::ReportSystemError("GetModuleFileNameW");
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // truncated: a longer path
    }
    const std::size_t folderEnd = path.find_last_of(L"\\/");
    std::wstring name = folderEnd == std::wstring::npos ? path : path.substr(folderEnd + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return win32::FromWide(name.data(), name.size());
}

int RunApplication(int /*argc*/, char** /*argv*/, const std::function<int()>& body)
{
    // The program takes no command line; the dialog manager needs nothing set up.
    return body();
}

void InitCommonControls()
{
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_WIN95_CLASSES;
    if (InitCommonControlsEx(&classes) == FALSE)
        win32::ReportSystemError("InitCommonControlsEx");
}

}  // namespace orvel::dialog
