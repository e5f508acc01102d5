// SPDX-License-Identifier: MIT
// Modal message boxes with one OK button. Tests install a hook that records
// each box and answers at once, so no test ever waits on one.
#pragma once

#include <functional>

#include "platform/dialog/window_backend.h"
#include "platform/dialog/window_string.h"

namespace orvel::dialog {

struct MessageBoxCall {
    CString text;
    CString caption;
    MessageIcon icon = MessageIcon::None;
    bool owned = false;  // owned by a window, not the application's
};

/// Returns the answer (kIdOk); an empty hook restores the real boxes.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);

/// The one way to a box: owned by owner, or the application's when owner is
/// null; an empty caption gives ApplicationName().
int ShowMessageBox(WindowBackend* owner, const CString& text, const CString& caption, MessageIcon icon);

}  // namespace orvel::dialog

/// The application's box: caption ApplicationName(), and the warning icon unless
/// another is asked for.
int AfxMessageBox(const orvel::dialog::CString& text,
                  orvel::dialog::MessageIcon icon = orvel::dialog::MessageIcon::Warning);
