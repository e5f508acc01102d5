// SPDX-License-Identifier: MIT
#include "tests/support/program_in_path.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace orvel::test {

// Tries name in each PATH folder from left to right until one passes the execute check. An empty
// folder means the current directory: "/bin::/opt" tries /bin, then ".", then /opt, and an unset
// PATH tries only ".".
bool ProgramInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        const std::string program = std::string(folder.empty() ? "." : folder) + "/" + name;
        if (::access(program.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace orvel::test
