// SPDX-License-Identifier: MIT
#include "arp_command.h"

namespace orvel {

namespace {

// Builds the command that drops an address's ARP entry, as one bounded line and as an argument
// list. The list is split from the line, so the length limit holds for both; when arp is not on
// the path, the same address words follow an ip command instead.
constexpr std::string_view kArpPrefix = "arp -d ";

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
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string ArpCommandLine(std::string_view address)
{
    std::string line(kArpPrefix);
    // The limit counts the prefix too, and a longer address loses its tail.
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
    // Skips "arp" and "-d", which the prefix supplies even for an empty address, so the iterator
    // stays in range.
    ip.insert(ip.end(), argv.begin() + 2, argv.end());
    return ip;
}

std::vector<std::string> ArpFlushArgv(std::string_view address)
{
    return ArpFlushArgv(address, ArpProgramAvailable());
}

}  // namespace orvel
