// SPDX-License-Identifier: MIT
// The program the log's pipe test starts:
//   log_child LINES   LINES numbered lines through Sys::Log from a thread of
//                     their own, then "posted" on standard error; once a line
//                     comes on standard input, waits for the log to be
//                     written and logs 1000 more, "after N", just before it
//                     ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sys/log_writer.h"
#include "platform/sys/standard_streams.h"
#include "platform/sys/sys.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    orvel::sys::GuardStandardStreams();
    const int lines = std::atoi(argv[1]);
    orvel::sys::Sys os;
    std::thread poster([&os, lines] {
        for (int i = 0; i < lines; ++i)
            os.Log(("flood " + std::to_string(i) + "\n").c_str());
    });
    poster.join();
    std::fputs("posted\n", stderr);
    std::fflush(stderr);
    char go[8];
    if (::read(STDIN_FILENO, go, sizeof go) <= 0)
        return 3;
    if (!orvel::sys::StandardOutputLog().Flush(30000))
        return 4;
    // Fewer bytes than the backlog holds: none of them is dropped.
    for (int i = 0; i < 1000; ++i)
        os.Log(("after " + std::to_string(i) + "\n").c_str());
    return 0;
}
