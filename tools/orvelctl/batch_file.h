// SPDX-License-Identifier: MIT
// A batch file: one command a line, its words as comma-separated fields, e.g.
//   set-net,10.10.1.20,10.10.1.50,255.255.255.0,10.10.1.1
// Blank lines and lines starting with '#' are skipped; a first line whose
// first field is "command" is a header. The whole file is checked before any
// of it runs, so a typo on line 40 cannot leave 39 devices changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "invocation.h"

namespace orvel::ctl {

struct BatchEntry {
    int line = 0;
    std::string text;  // the command as the operator would type it
    Invocation invocation;
};

/// All entries, or false with one message per bad line ("line N: ...").
bool ParseBatch(std::string_view content, std::vector<BatchEntry>* entries, std::vector<std::string>* errors);

}  // namespace orvel::ctl
