// SPDX-License-Identifier: MIT
// Enter on a push button presses that button, however the focus came to it.
// The dialog manager presses only the button it tracks as the default, and
// its tracking follows Tab but not every way the focus moves (a mouse click
// under Wine's desktop left it behind), so the button takes the key itself.
#pragma once

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

/// False when the button cannot be subclassed.
bool PressOnEnter(HWND button);

}  // namespace orvel::dialog::win32
