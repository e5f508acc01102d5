// SPDX-License-Identifier: MIT
// The platform's message box on Windows: the system's own, with one OK button.
#include "platform/dialog/win32/win32_window.h"

#include "platform/dialog/win32/system_error.h"
#include "platform/dialog/win32/wide_text.h"

namespace orvel::dialog::win32 {

namespace {

// Shows a text with one OK button and an icon chosen by MessageIcon, with or without an owner
// window. The application-wide call goes through the owned one with a null owner, so texts are
// converted and failures reported in one place.
UINT IconStyle(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return MB_ICONERROR;
    case MessageIcon::Question:
        return MB_ICONQUESTION;
    case MessageIcon::Warning:
        return MB_ICONWARNING;
    case MessageIcon::Information:
        return MB_ICONINFORMATION;
    case MessageIcon::None:
        break;
    }
    return 0;
}

}  // namespace

}  // namespace orvel::dialog::win32

namespace orvel::dialog {

int ShowPlatformMessageBox(const WindowBackend* owner, const std::u16string& text, const std::u16string& caption,
                           MessageIcon icon)
{
    const auto* window = dynamic_cast<const win32::Win32Window*>(owner);
    const std::wstring wideText = win32::ToWide(text);
    const std::wstring wideCaption = win32::ToWide(caption);
    const int answer = MessageBoxW(window != nullptr ? window->Handle() : nullptr, wideText.c_str(),
                                   wideCaption.c_str(), MB_OK | win32::IconStyle(icon));
    if (answer == 0) {
        win32::ReportSystemError("MessageBoxW");
        return IDOK;  // the only answer of a box with one OK button
    }
    return answer;
}

}  // namespace orvel::dialog
