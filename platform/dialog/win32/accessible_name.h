// SPDX-License-Identifier: MIT
// A control's accessible name where its own text (or the label before it,
// which is what the system names a control after) does not say what it is:
// the control answers the accessibility query with the system's own object
// for it, wrapped so that only the name differs.
#pragma once

#include <string>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

struct AccessibleName {
    std::wstring name;
    // A display tells its text as its description too, which holds what the
    // box may have no room to show.
    bool describedByText = false;
};

/// name must outlive the control; each object handed to a client keeps a copy
/// of its own. False when the control cannot be subclassed. Uses the
/// control's user data (GWLP_USERDATA).
bool SetAccessibleName(HWND control, const AccessibleName* name);

}  // namespace orvel::dialog::win32
