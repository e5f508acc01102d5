// SPDX-License-Identifier: MIT
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/sys/standard_streams.h"
#include "program.h"

int main(int argc, char** argv)
{
    orvel::sys::GuardStandardStreams();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return orvel::ctl::RunProgram(args, std::cin, std::cout, std::cerr);
}
