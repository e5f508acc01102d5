// SPDX-License-Identifier: MIT
#include "platform/dialog/progress_ctrl.h"

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

// Passes range and position to the window under the control's id and keeps no copy here. Without a
// window SetRange does nothing and the position calls return 0, the same as for a bar at 0.
void CProgressCtrl::SetRange(int lower, int upper)
{
    if (WindowBackend* window = Window())
        window->ProgressSetRange(GetDlgCtrlID(), lower, upper);
}

int CProgressCtrl::SetPos(int position)
{
    WindowBackend* window = Window();
    return window != nullptr ? window->ProgressSetPos(GetDlgCtrlID(), position) : 0;
}

int CProgressCtrl::GetPos() const
{
    const WindowBackend* window = Window();
    return window != nullptr ? window->ProgressGetPos(GetDlgCtrlID()) : 0;
}

}  // namespace orvel::dialog
