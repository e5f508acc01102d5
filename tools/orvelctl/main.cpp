// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/program_arguments.h"
#include "platform/sys/standard_streams.h"
#include "program.h"

int main(int argc, char** argv)
{
    orvel::sys::GuardStandardStreams();
    const std::vector<std::string> arguments = orvel::sys::ProgramArguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const int status = orvel::ctl::RunProgram(args, std::cin, orvel::sys::Utf8Out(), orvel::sys::Utf8Err());
    // A console's stream shows a line once it ends; what ends without one, now.
    orvel::sys::Utf8Out().flush();
    orvel::sys::Utf8Err().flush();
    return status;
}
