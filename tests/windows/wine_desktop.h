// SPDX-License-Identifier: MIT
// Windows on Wine's desktop for the window tests, the probe and the window
// benchmarks: the desktop up before the first window, and the dialog a
// program's own thread made.
#pragma once

#include "platform/dialog/win32/windows_api.h"

namespace orvel::test {

/// Wine makes its desktop with the first program of a fresh server, and a
/// window made before it is up fails (error 1400); on a loaded machine that
/// takes seconds. Tries to make a window until one can be made or waitMs
/// have passed: 0 once one could, else the last try's error.
DWORD WaitForDesktop(DWORD waitMs);

/// The dialog window (class #32770) this thread made, or nullptr.
HWND ThreadDialog();

}  // namespace orvel::test
