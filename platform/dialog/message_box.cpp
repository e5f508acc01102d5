// SPDX-License-Identifier: MIT
#include "platform/dialog/message_box.h"

#include "platform/dialog/dialog_ids.h"

namespace orvel::dialog {

namespace {

// Sends every box either to the installed hook or to the platform; both entry points meet in
// ShowMessageBox, which reads the one function-local static that SetMessageBoxHook replaces.
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}

int ShowMessageBox(WindowBackend* owner, const CString& text, const CString& caption, MessageIcon icon)
{
    // The caption default is settled before the branch, so a hook receives the same caption the
    // real box would show.
    const MessageBoxCall call{text, caption.IsEmpty() ? CString(ApplicationName()) : caption, icon, owner != nullptr};
    if (Hook())
        return Hook()(call);
    return ShowPlatformMessageBox(owner, call.text.Utf16(), call.caption.Utf16(), call.icon);
}

}  // namespace orvel::dialog

int AfxMessageBox(const orvel::dialog::CString& text, orvel::dialog::MessageIcon icon)
{
    return orvel::dialog::ShowMessageBox(nullptr, text, orvel::dialog::CString(), icon);
}
