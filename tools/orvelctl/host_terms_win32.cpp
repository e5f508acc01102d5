// SPDX-License-Identifier: MIT
#include "host_terms.h"

#include <io.h>
#include <stdio.h>

namespace orvel::ctl {

// The receive ports are bound for exclusive use there: whatever else holds
// them, the programs of this package are what an operator has started.
const char* PortsTakenQuestion()
{
    return "is orvel_config.exe or another orvelctl.exe running on this computer?";
}

const char* OneReceiverScope()
{
    return "one computer";
}

bool ErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

}  // namespace orvel::ctl
