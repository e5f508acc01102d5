// SPDX-License-Identifier: MIT
// Whether the window system Qt is about to use answers. Asked before Qt
// starts: without a display Qt aborts the process from inside its start-up.
#pragma once

#include <string>

namespace orvel::dialog::qt {

/// Empty when an X display (DISPLAY) or a Wayland display (WAYLAND_DISPLAY)
/// answers, or when QT_QPA_PLATFORM asks for a platform that needs neither;
/// otherwise why the window cannot open, as one sentence.
std::string DisplayProblem();

}  // namespace orvel::dialog::qt
