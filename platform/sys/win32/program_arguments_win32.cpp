// SPDX-License-Identifier: MIT
#include "platform/sys/program_arguments.h"

#include <windows.h>
//
#include <shellapi.h>

#include "platform/sys/win32/wide_text.h"

namespace orvel::sys {

// Returns the arguments as UTF-8 without the program name, split anew from the process's wide
// command line; argc and argv serve only as the fallback.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        // Out of memory: the runtime's split is better than none.
        std::vector<std::string> narrow;
        for (int i = 1; i < argc; ++i)
            narrow.push_back(win32::AnsiToUtf8(argv[i]));
        return narrow;
    }
    std::vector<std::string> arguments;
    // Index 0 is the program name. The texts are copied out here because they live in the block
    // that LocalFree releases next.
    for (int i = 1; i < count; ++i)
        arguments.push_back(win32::WideToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace orvel::sys
