// SPDX-License-Identifier: MIT
#pragma once

namespace orvel::ctl {

/// The --help text.
const char* UsageText();

}  // namespace orvel::ctl
