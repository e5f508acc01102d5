// SPDX-License-Identifier: MIT
// A display of several lines whose text needs more lines than its box holds
// (the workstation's addresses on a machine with many networks) shows the
// lines that fit whole and none cut through, and gives its whole text as
// its tooltip, so the operator still reads every line.
#pragma once

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

/// display is a word-breaking static control of dialog; false when it cannot
/// be subclassed.
bool ShowWholeLinesOnly(HWND dialog, HWND display);

}  // namespace orvel::dialog::win32
