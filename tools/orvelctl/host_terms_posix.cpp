// SPDX-License-Identifier: MIT
#include "host_terms.h"

#include <unistd.h>

namespace orvel::ctl {

const char* PortsTakenQuestion()
{
    return "is orvel_config or another orvelctl running in this network namespace?";
}

const char* OneReceiverScope()
{
    return "one workstation (one network namespace)";
}

bool ErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace orvel::ctl
