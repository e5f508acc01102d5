// SPDX-License-Identifier: MIT
#include "platform/sys/standard_streams.h"

namespace orvel::sys {

void GuardStandardStreams()
{
    // Nothing to guard on Windows: a write to a pipe without a reader fails
    // with ERROR_NO_DATA instead of raising a signal, and sockets and files
    // are handles that never take the place of a missing standard stream
    // (the log asks GetStdHandle, which then gives none).
}

}  // namespace orvel::sys
