// SPDX-License-Identifier: MIT
#include "platform/dialog/data_exchange.h"

#include "platform/dialog/control.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"

namespace orvel::dialog {

namespace {

// Moves text between a dialog's members and its controls in the direction the exchange object
// carries, and checks lengths on the way back. A text binding records its control id and the
// length check takes its target from there, so the check must directly follow its binding. The
// first failed check turns the later calls of the pass into no-ops.
constexpr int kComparedLength = 255;  // longer texts are written without comparing

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    if (pDX->Failed())
        return;
    pDX->m_idLastControl = id;
    WindowBackend* window = pDX->m_pDlgWnd->Backend();
    if (window == nullptr || !window->HasControl(id))
        return;
    if (pDX->m_bSaveAndValidate) {
        value = CString(window->GetText(id));
        return;
    }
    // A text of 255 characters is still compared and left alone when equal; one of 256 is written
    // outright.
    if (value.GetLength() > kComparedLength || window->GetText(id) != value.Utf16())
        window->SetText(id, value.Utf16());
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars)
{
    if (pDX->Failed())
        return;
    WindowBackend* window = pDX->m_pDlgWnd->Backend();
    const int id = pDX->m_idLastControl;
    if (!pDX->m_bSaveAndValidate) {
        if (window != nullptr)
            window->SetEditLimit(id, maxChars);
        return;
    }
    // The member already holds the overlong text here, and a failure does not restore its earlier
    // value.
    if (value.GetLength() <= maxChars)
        return;
    CString message;
    message.Format("Enter no more than %d characters.", maxChars);
    ShowMessageBox(window, message, CString(), MessageIcon::Warning);
    if (window != nullptr)
        window->FocusAndSelect(id);
    pDX->Fail();
}

void DDX_Control(CDataExchange* pDX, int id, CControl& control)
{
    if (pDX->Failed() || control.IsAttached())
        return;
    control.Attach(*pDX->m_pDlgWnd, id);
}

}  // namespace orvel::dialog
