// SPDX-License-Identifier: MIT
// The transport's diagnostic lines go to standard error here, so that the
// output of discover --json stays parseable, and each distinct line only
// once: a command that asks every half second would repeat a failing send's
// line many times over. Only when asked for (--verbose): orvelctl tells what
// they report in its own words.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/sys/sys.h"

namespace orvel::ctl {

class StderrLogSys : public sys::Sys {
public:
    void Log(const char* text) override;
    void SetVerbose(bool verbose)
    {
        m_verbose = verbose;
    }

private:
    bool m_verbose = false;  // set before the transport exists
    std::mutex m_mutex;
    std::set<std::string> m_written;
};

}  // namespace orvel::ctl
