// SPDX-License-Identifier: MIT
// arp.exe is part of every Windows, and the process start takes a bare
// program name from the system directory only; there is nothing to look up.
#include "platform/sys/arp_command.h"

namespace orvel {

bool ArpProgramAvailable()
{
    return true;
}

}  // namespace orvel
