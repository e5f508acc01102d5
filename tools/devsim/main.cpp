// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string_view>
#include <vector>

#include "options.h"
#include "platform/sys/standard_streams.h"
#include "socket_loop.h"

// Parses the command line and hands the result to RunSimulator, whose return value becomes the
// exit status. Bad options print to standard error and exit with 2; help goes to standard output
// with 0.
int main(int argc, char** argv)
{
    orvel::sys::GuardStandardStreams();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const orvel::devsim::ParsedOptions parsed = orvel::devsim::ParseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "orvel_devsim: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(orvel::devsim::UsageText(), stdout);
        return 0;
    }
    return orvel::devsim::RunSimulator(*parsed.options);
}
