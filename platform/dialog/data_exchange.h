// SPDX-License-Identifier: MIT
// The exchange between a dialog's members and its controls, one binding per
// call in DoDataExchange. A failed length check stops the exchange: every
// later call sees Failed() and does nothing, which is how the read-back
// "stops there" without unwinding.
#pragma once

#include "platform/dialog/window_string.h"

namespace orvel::dialog {

class CControl;
class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    bool Failed() const
    {
        return m_failed;
    }
    void Fail()
    {
        m_failed = true;
    }

    CDialog* const m_pDlgWnd;
    const bool m_bSaveAndValidate;  // true: controls into members
    int m_idLastControl = 0;        // the control of the last text binding

private:
    bool m_failed = false;
};

/// Text of control id <-> value. A push writes only a control whose text
/// differs (texts over 255 characters are always written).
void DDX_Text(CDataExchange* pDX, int id, CString& value);
/// Limit of the last text binding's edit: a push sets it (typing and pasting
/// are held to it, the text set stays whole); a read-back of a longer text
/// shows the length message, selects the edit and fails the exchange.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
/// Attaches the control member at the first exchange.
void DDX_Control(CDataExchange* pDX, int id, CControl& control);

}  // namespace orvel::dialog
