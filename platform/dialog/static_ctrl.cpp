// SPDX-License-Identifier: MIT
#include "platform/dialog/static_ctrl.h"

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

// Asks the window backend for the text by control id on every call, so nothing is cached here.
CString CStatic::GetWindowText() const
{
    const WindowBackend* window = Window();
    return window != nullptr ? CString(window->GetText(GetDlgCtrlID())) : CString();
}

}  // namespace orvel::dialog
