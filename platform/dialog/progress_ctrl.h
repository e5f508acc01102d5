// SPDX-License-Identifier: MIT
// The progress bar: a range, a position, no text. Setting the position
// repaints at once, so it shows while the window's thread is busy.
#pragma once

#include "control.h"

class QProgressBar;

namespace orvel::dialog {

class CProgressCtrl : public CControl {
public:
    void SetRange(int lower, int upper);
    /// Returns the previous position.
    int SetPos(int position);
    int GetPos() const;

protected:
    bool Accepts(QWidget* widget) const override;

private:
    QProgressBar* Bar() const;
};

}  // namespace orvel::dialog
