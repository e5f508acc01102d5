// SPDX-License-Identifier: MIT
// A template's window on the Windows API, shown and run modally on this
// thread; body runs inside the modal loop, then the window ends.
#pragma once

#include <functional>

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"

namespace orvel::test {

using DialogBody = std::function<void(dialog::WindowBackend& window, HWND dialog)>;

/// Fails the current test when the window cannot be made or does not end with cancel.
void RunDialog(const dialog::DialogTemplate& dialogTemplate, const DialogBody& body);

}  // namespace orvel::test
