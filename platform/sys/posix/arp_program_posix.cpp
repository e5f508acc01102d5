// SPDX-License-Identifier: MIT
// Whether arp is installed: looked up on the process's PATH, as the process
// start will look it up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sys/arp_command.h"
#include "program_on_path.h"

namespace orvel {
namespace sys::posix {
namespace {

// posix_spawnp's search path when PATH is unset (glibc).
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ProgramOnPath(std::string_view name, std::string_view pathValue)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = pathValue.find(':', start);
        const std::string_view dir = pathValue.substr(start, end == std::string_view::npos ? end : end - start);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate.append("/").append(name);
        if (IsExecutableFile(candidate))
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

}  // namespace sys::posix

bool ArpProgramAvailable()
{
    static const bool available = [] {
        const char* path = std::getenv("PATH");
        return sys::posix::ProgramOnPath("arp", path != nullptr ? std::string_view(path) : sys::posix::kDefaultPath);
    }();
    return available;
}

}  // namespace orvel
