// SPDX-License-Identifier: MIT
// The argument array the POSIX process calls take.
#pragma once

#include <string>
#include <vector>

namespace orvel::sys::posix {

/// Pointers to the strings, then a null; valid while argv lives unchanged.
inline std::vector<char*> ArgvPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace orvel::sys::posix
