// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace orvel::ctl {

/// The --help text.
std::string UsageText();

}  // namespace orvel::ctl
