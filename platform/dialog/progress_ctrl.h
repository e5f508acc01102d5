// SPDX-License-Identifier: MIT
// The progress bar: a range, a position, no text. The window paints a new
// position at once, so it shows while the window's thread is busy.
#pragma once

#include "platform/dialog/control.h"

namespace orvel::dialog {

class CProgressCtrl : public CControl {
public:
    void SetRange(int lower, int upper);
    /// Returns the previous position.
    int SetPos(int position);
    int GetPos() const;
};

}  // namespace orvel::dialog
