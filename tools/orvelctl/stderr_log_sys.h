// SPDX-License-Identifier: MIT
// The transport's diagnostic lines go to standard error here, so that the
// output of discover --json stays parseable.
#pragma once

#include "platform/sys/sys.h"

namespace orvel::ctl {

class StderrLogSys : public sys::Sys {
public:
    void Log(const char* text) override;
};

}  // namespace orvel::ctl
