// SPDX-License-Identifier: MIT
#include "platform/dialog/control.h"

#include "platform/dialog/dialog.h"

namespace orvel::dialog {

// Ties a control object to one dialog control, once, and asks the dialog for its window on each
// use instead of keeping a pointer.
bool CControl::Attach(CDialog& dialog, int id)
{
    if (m_dialog != nullptr || dialog.Backend() == nullptr || !dialog.Backend()->HasControl(id))
        return false;
    m_dialog = &dialog;
    m_id = id;
    // Runs last, so an override can already use Window() and the id.
    OnAttached();
    return true;
}

WindowBackend* CControl::Window() const
{
    return m_dialog != nullptr ? m_dialog->Backend() : nullptr;
}

}  // namespace orvel::dialog
