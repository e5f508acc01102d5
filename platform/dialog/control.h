// SPDX-License-Identifier: MIT
// A control member: a view on one control of a dialog by its id, attached by
// the first exchange (DDX_Control) and used only on the window's thread.
#pragma once

namespace orvel::dialog {

class CDialog;
class WindowBackend;

class CControl {
public:
    CControl() = default;
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    /// Attaches once; false when already attached or the dialog has no such control.
    bool Attach(CDialog& dialog, int id);
    bool IsAttached() const
    {
        return m_dialog != nullptr;
    }
    int GetDlgCtrlID() const
    {
        return m_id;
    }

protected:
    /// The window the control lives in; null while detached or once it is gone.
    WindowBackend* Window() const;
    virtual void OnAttached() {}

private:
    CDialog* m_dialog = nullptr;
    int m_id = 0;
};

}  // namespace orvel::dialog
