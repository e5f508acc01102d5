// SPDX-License-Identifier: MIT
#include "stderr_log_sys.h"

#include <cstdio>
#include <cstring>

namespace orvel::ctl {

void StderrLogSys::Log(const char* text)
{
    // Some transport lines end without a line feed; each gets its own line here.
    const std::size_t length = std::strlen(text);
    std::fprintf(stderr, "orvelctl: transport: %s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
}

}  // namespace orvel::ctl
