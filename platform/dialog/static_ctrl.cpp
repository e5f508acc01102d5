// SPDX-License-Identifier: MIT
#include "static_ctrl.h"

#include <QLabel>

namespace orvel::dialog {

QString CStatic::GetWindowText() const
{
    const auto* label = qobject_cast<const QLabel*>(GetWidget());
    return label != nullptr ? label->text() : QString();
}

bool CStatic::Accepts(QWidget* widget) const
{
    return qobject_cast<QLabel*>(widget) != nullptr;
}

}  // namespace orvel::dialog
