// SPDX-License-Identifier: MIT
#include "progress_ctrl.h"

#include <QProgressBar>

namespace orvel::dialog {

QProgressBar* CProgressCtrl::Bar() const
{
    return qobject_cast<QProgressBar*>(GetWidget());
}

bool CProgressCtrl::Accepts(QWidget* widget) const
{
    return qobject_cast<QProgressBar*>(widget) != nullptr;
}

void CProgressCtrl::SetRange(int lower, int upper)
{
    if (QProgressBar* bar = Bar())
        bar->setRange(lower, upper);
}

int CProgressCtrl::SetPos(int position)
{
    QProgressBar* bar = Bar();
    if (bar == nullptr)
        return 0;
    const int previous = bar->value();
    bar->setValue(position);
    // The commands move the bar while they block the event loop: paint now.
    if (bar->isVisible())
        bar->repaint();
    return previous;
}

int CProgressCtrl::GetPos() const
{
    const QProgressBar* bar = Bar();
    return bar != nullptr ? bar->value() : 0;
}

}  // namespace orvel::dialog
