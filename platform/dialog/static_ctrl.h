// SPDX-License-Identifier: MIT
// A static text control member.
#pragma once

#include "platform/dialog/control.h"
#include "platform/dialog/window_string.h"

namespace orvel::dialog {

class CStatic : public CControl {
public:
    /// What the control shows; empty while detached.
    CString GetWindowText() const;
};

}  // namespace orvel::dialog
