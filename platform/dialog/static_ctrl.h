// SPDX-License-Identifier: MIT
// A static text control member.
#pragma once

#include <QString>

#include "control.h"

namespace orvel::dialog {

class CStatic : public CControl {
public:
    QString GetWindowText() const;

protected:
    bool Accepts(QWidget* widget) const override;
};

}  // namespace orvel::dialog
