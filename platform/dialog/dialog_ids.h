// SPDX-License-Identifier: MIT
// The dialog command ids that the window system itself issues.
#pragma once

namespace orvel::dialog {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;  // button 2 and the Escape key

}  // namespace orvel::dialog
