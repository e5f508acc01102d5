// SPDX-License-Identifier: MIT
// Icon resources: icon N is the set of PNGs under ":/orvel/icon<N>/".
#pragma once

#include <QIcon>

namespace orvel::dialog {

inline constexpr int SM_CXICON = 32;  // the standard icon size
inline constexpr int SM_CYICON = 32;

/// Every image of icon resourceId; a null icon when there is none.
QIcon LoadIcon(int resourceId);

}  // namespace orvel::dialog
