// SPDX-License-Identifier: MIT
#include "stderr_log_sys.h"

#include <cstdio>

namespace orvel::ctl {

void StderrLogSys::Log(const char* text)
{
    if (!m_verbose)
        return;
    // Some transport lines end without a line feed; each gets its own line here.
    std::string line = text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::lock_guard lock(m_mutex);
    if (m_written.insert(line).second)
        std::fprintf(stderr, "orvelctl: transport: %s", line.c_str());
}

}  // namespace orvel::ctl
