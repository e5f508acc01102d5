// SPDX-License-Identifier: MIT
#include "platform/sys/program_arguments.h"

namespace orvel::sys {

// The bytes as the shell gave them: file names are bytes here, whatever the locale.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    if (argc < 1)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace orvel::sys
