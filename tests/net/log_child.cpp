// SPDX-License-Identifier: MIT
// The program the log's pipe test starts:
//   log_child LINES   FloodTheLog (tests/support/flooded_log.h): "posted" on
//                     standard error, go on at a line on standard input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sys/standard_streams.h"
#include "tests/support/flooded_log.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    orvel::sys::GuardStandardStreams();
    return orvel::test::FloodTheLog(
        std::atoi(argv[1]), [] { return std::fputs("posted\n", stderr) >= 0 && std::fflush(stderr) == 0; },
        [] {
            char go[8];
            return ::read(STDIN_FILENO, go, sizeof go) > 0;
        });
}
