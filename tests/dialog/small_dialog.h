// SPDX-License-Identifier: MIT
// A small dialog for the dialog layer's tests: a display, three limited
// edits, a list, a progress bar and two buttons; every event it gets is
// written down.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/list_box.h"
#include "platform/dialog/progress_ctrl.h"
#include "platform/dialog/static_ctrl.h"

namespace orvel::dialog::test {

// Child and visible are the two style bits common to the eight controls below; a control left
// without them could not be seen or found inside the dialog.
inline constexpr std::uint32_t kChild = STYLE_CHILD | STYLE_VISIBLE;
// Table order matters: the Close button stands first and has a tab stop, so it is the control that
// gets the first focus. Only control 15 has the default-button style, and only control 14 sorts
// its lines.
inline constexpr std::array<ControlTemplate, 8> kSmallControls{{
    {kIdCancel, ControlClass::Button, "Close", kChild | STYLE_TABSTOP, 0, 100, 80, 50, 14},
    {10, ControlClass::Static, "Placeholder", kChild | STYLE_GROUP, EXSTYLE_CLIENTEDGE, 5, 5, 60, 13},
    {11, ControlClass::Edit, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 5, 20, 30, 12},
    {12, ControlClass::Edit, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 40, 20, 30, 12},
    {13, ControlClass::Edit, "", kChild | STYLE_BORDER | STYLE_TABSTOP, 0, 75, 20, 30, 12},
    {14, ControlClass::ListBox, "", kChild | STYLE_BORDER | STYLE_TABSTOP | STYLE_VSCROLL | LIST_SORT, 0, 5, 40, 80,
     40},
    {15, ControlClass::Button, "Other", kChild | STYLE_TABSTOP | BUTTON_DEFPUSH, 0, 100, 60, 50, 14},
    {16, ControlClass::Progress, "", kChild | STYLE_BORDER, 0, 5, 85, 80, 8},
}};
// The 8 repeats the length of kSmallControls, so a control added to the table changes both
// numbers. Size and positions are in dialog units, not pixels.
inline constexpr DialogTemplate kSmallTemplate{
    1, "Test dialog", STYLE_POPUP | STYLE_CAPTION, EXSTYLE_APPWINDOW, 0, 0, 160, 100, "MS Shell Dlg",
    8, kSmallControls};

class SmallDialog : public CDialog {
public:
    SmallDialog() : CDialog(kSmallTemplate) {}

    CString display, first, second, third;  // limits 3, 2 and 4
    CStatic displayControl;
    CListBox list;
    CProgressCtrl progress;
    std::vector<std::string> events;  // "command <id>/<code>", "timer <id>", "end <result>"

protected:
    // One routine serves both directions. Each length check follows the text it checks, and the
    // order is relied on: edit 13 comes after the check on edit 12, so three characters in edit 12
    // stop a read before third is touched.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 10, display);
        DDX_Control(pDX, 10, displayControl);
        DDX_Text(pDX, 11, first);
        DDV_MaxChars(pDX, first, 3);
        DDX_Text(pDX, 12, second);
        DDV_MaxChars(pDX, second, 2);
        DDX_Control(pDX, 14, list);
        DDX_Text(pDX, 13, third);
        DDV_MaxChars(pDX, third, 4);
        DDX_Control(pDX, 16, progress);
    }
    // The event is written down before the base class acts on it, so a command that closes the
    // dialog is still in the list ahead of its "end" entry.
    bool OnCommand(int id, int notifyCode) override
    {
        events.push_back("command " + std::to_string(id) + "/" + std::to_string(notifyCode));
        return CDialog::OnCommand(id, notifyCode);
    }
    // The wording is matched as a whole string when ticks are counted, so it must stay "timer "
    // followed by the bare number.
    void OnTimer(std::uintptr_t id) override
    {
        events.push_back("timer " + std::to_string(id));
    }
    void OnEndModal(int result) override
    {
        events.push_back("end " + std::to_string(result));
    }
};

}  // namespace orvel::dialog::test
