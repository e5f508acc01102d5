// SPDX-License-Identifier: MIT
#include "control.h"

namespace orvel::dialog {

bool CControl::Attach(QWidget* widget)
{
    if (m_widget != nullptr || widget == nullptr || !Accepts(widget))
        return false;
    m_widget = widget;
    OnAttached();
    return true;
}

}  // namespace orvel::dialog
