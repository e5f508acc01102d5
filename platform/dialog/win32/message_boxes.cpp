// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/message_boxes.h"

#include "platform/dialog/win32/system_error.h"
#include "platform/dialog/win32/wide_text.h"

namespace orvel::dialog::win32 {

namespace {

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

int ShowMessageBoxOwnedBy(HWND owner, const std::u16string& text, const std::u16string& caption, MessageIcon icon)
{
    const std::wstring wideText = ToWide(text);
    const std::wstring wideCaption = ToWide(caption);
    const int answer = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), MB_OK | IconStyle(icon));
    if (answer == 0) {
        ReportSystemError("MessageBoxW");
        return IDOK;  // the only answer of a box with one OK button
    }
    return answer;
}

}  // namespace orvel::dialog::win32

namespace orvel::dialog {

int ShowAppMessageBox(const std::u16string& text, const std::u16string& caption, MessageIcon icon)
{
    return win32::ShowMessageBoxOwnedBy(nullptr, text, caption, icon);
}

}  // namespace orvel::dialog
