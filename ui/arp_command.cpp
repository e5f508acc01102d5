// SPDX-License-Identifier: MIT
#include "arp_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace orvel {

namespace {

// Builds the argument list that drops a neighbour entry and finds out whether arp can be run. The
// arp command line is made first, cut to length and split into words, and the ip form borrows its
// address words from that result.
constexpr std::string_view kArpPrefix = "arp -d ";
// posix_spawnp's search path when PATH is unset (glibc).
constexpr std::string_view kDefaultPath = "/bin:/usr/bin";

std::vector<std::string> SplitWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave an empty run, which must not become an empty argument.
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    // Directories usually carry the execute bit too, so access alone would accept one named arp.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ArpCommandLine(std::string_view address)
{
    std::string line(kArpPrefix);
    // The prefix takes 7 of the 63 usable characters, which leaves 56 for the address.
    line.append(address.substr(0, ARP_COMMAND_LINE_SIZE - 1 - kArpPrefix.size()));
    return line;
}

std::vector<std::string> ArpFlushArgv(std::string_view address, bool arpOnPath)
{
    std::vector<std::string> argv = SplitWords(ArpCommandLine(address));
    if (arpOnPath)
        return argv;
    // Same address words, so both forms flush (or fail on) exactly the same text.
    std::vector<std::string> ip{"ip", "neigh", "flush", "to"};
    // Skips "arp" and "-d", which the prefix always supplies, so the range is valid even for an
    // empty address.
    ip.insert(ip.end(), argv.begin() + 2, argv.end());
    return ip;
}

bool ProgramOnPath(std::string_view name, std::string_view pathValue)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = pathValue.find(':', start);
        // "/a::/b" gives "/a", the current directory and "/b".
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

bool ArpProgramAvailable()
{
    static const bool available = [] {
        const char* path = std::getenv("PATH");
        // Only an unset PATH takes the default; one set to nothing is a single empty entry.
        return ProgramOnPath("arp", path != nullptr ? std::string_view(path) : kDefaultPath);
    }();
    return available;
}

}  // namespace orvel
