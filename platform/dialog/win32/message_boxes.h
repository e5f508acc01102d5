// SPDX-License-Identifier: MIT
// The system's message box with one OK button.
#pragma once

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog::win32 {

/// Modal to owner (may be null); returns IDOK.
int ShowMessageBoxOwnedBy(HWND owner, const std::u16string& text, const std::u16string& caption, MessageIcon icon);

}  // namespace orvel::dialog::win32
