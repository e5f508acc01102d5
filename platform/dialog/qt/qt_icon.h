// SPDX-License-Identifier: MIT
// Icon resources on Qt: icon N is the set of images under ":/orvel/icon<N>/",
// compiled in with orvel_icon_resource() (see CMakeLists.txt).
#pragma once

#include <QIcon>

namespace orvel::dialog::qt {

/// Every image of icon resourceId; a null icon when there is none.
QIcon IconFromResource(int resourceId);

}  // namespace orvel::dialog::qt
