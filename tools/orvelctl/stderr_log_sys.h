// SPDX-License-Identifier: MIT
// The transport's diagnostic lines go to standard error here, so that the
// output of discover --json stays parseable, and each distinct line only
// once: a command that asks every half second would repeat a failing send's
// line many times over.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/sys/sys.h"

namespace orvel::ctl {

class StderrLogSys : public sys::Sys {
public:
    void Log(const char* text) override;

private:
    std::mutex m_mutex;
    std::set<std::string> m_written;
};

}  // namespace orvel::ctl
