// SPDX-License-Identifier: MIT
#pragma once

#include "platform/dialog/window_backend.h"

class QWidget;

namespace orvel::dialog::qt {

/// A modal box with an OK button, owned by owner (may be null); runs a loop of
/// its own, in which the window's queued calls go on. Returns kIdOk.
int RunMessageBox(QWidget* owner, const std::u16string& text, const std::u16string& caption, MessageIcon icon);

}  // namespace orvel::dialog::qt
