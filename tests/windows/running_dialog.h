// SPDX-License-Identifier: MIT
// A template's window on the Windows API, shown and run modally on this
// thread; body runs inside the modal loop, then the window ends.
#pragma once

#include <functional>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"

namespace orvel::test {

using DialogBody = std::function<void(dialog::WindowBackend& window, HWND dialog)>;

/// Fails the current test when the window cannot be made or does not end with cancel.
/// commands (optional) collects the id of every command the window reports.
void RunDialog(const dialog::DialogTemplate& dialogTemplate, const DialogBody& body,
               std::vector<int>* commands = nullptr);

/// Serves the window's queue as its modal loop does (the dialog manager's
/// keyboard handling included) until nothing waits.
void ServeWindow(HWND dialog);

}  // namespace orvel::test
