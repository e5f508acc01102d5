// SPDX-License-Identifier: MIT
#include "platform/dialog/dialog.h"

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/message_box.h"

namespace orvel::dialog {

// Runs a dialog by passing calls down to a platform window and routing that window's events back
// up to virtual handlers. The window exists from a successful creation until the modal run
// returns; outside that span the forwarding calls do nothing or report failure. Events travel
// through the nested Events object, which the window receives when it is made.
CDialog::CDialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

CDialog::~CDialog() = default;

bool CDialog::Create()
{
    if (m_backend != nullptr)
        return false;
    // Stored before its own Create runs, because OnCreated can fire inside that call and the first
    // exchange in OnInitDialog needs Backend().
    m_backend = CreateWindowBackend(m_template, m_events);
    if (m_backend == nullptr)
        return false;
    if (!m_backend->Create()) {
        // Dropping the failed window lets a later Create start afresh.
        m_backend.reset();
        return false;
    }
    return true;
}

int CDialog::DoModal()
{
    if (m_backend == nullptr && !Create())
        return -1;
    const int result = m_backend->RunModal();
    // From here Backend() is null, so another DoModal builds a new window.
    m_backend.reset();
    return result;
}

void CDialog::EndDialog(int result)
{
    if (m_backend != nullptr)
        m_backend->EndModal(result);
}

bool CDialog::UpdateData(bool bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.Failed();
}

int CDialog::MessageBox(const CString& text, const CString& caption, MessageIcon icon)
{
    return ShowMessageBox(m_backend.get(), text, caption, icon);
}

std::uintptr_t CDialog::SetTimer(std::uintptr_t id, unsigned elapseMs)
{
    return m_backend != nullptr && m_backend->SetTimer(id, elapseMs) ? id : 0;
}

bool CDialog::KillTimer(std::uintptr_t id)
{
    return m_backend != nullptr && m_backend->KillTimer(id);
}

void CDialog::SetIcon(int iconId)
{
    if (m_backend != nullptr)
        m_backend->SetIcon(iconId);
}

bool CDialog::IsIconic() const
{
    return m_backend != nullptr && m_backend->IsIconic();
}

void CDialog::Post(std::function<void()> call)
{
    if (m_backend != nullptr)
        m_backend->Post(std::move(call));
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnTimer(std::uintptr_t /*id*/) {}

bool CDialog::OnCommand(int id, int /*notifyCode*/)
{
    if (id != kIdCancel)
        return false;
    // Only asks the modal loop to end; the window is destroyed later, in DoModal.
    EndDialog(kIdCancel);
    return true;
}

void CDialog::OnPaint()
{
    // Reaching the base handler hands the painting back to the platform.
    m_paintedHere = false;
}

void CDialog::OnEndModal(int /*result*/) {}

bool CDialog::Events::OnCreated()
{
    return m_dialog.OnInitDialog();
}

void CDialog::Events::OnCommand(int id, int notifyCode)
{
    m_dialog.OnCommand(id, notifyCode);
}

void CDialog::Events::OnTimer(std::uintptr_t id)
{
    m_dialog.OnTimer(id);
}

bool CDialog::Events::OnPaint(PaintSurface& surface)
{
    m_dialog.m_paint = &surface;
    // Assumed painted until the base OnPaint clears it: an override that never calls the base
    // returns true, one that does returns false.
    m_dialog.m_paintedHere = true;
    m_dialog.OnPaint();
    m_dialog.m_paint = nullptr;
    return m_dialog.m_paintedHere;
}

void CDialog::Events::OnEndModal(int result)
{
    m_dialog.OnEndModal(result);
}

}  // namespace orvel::dialog
