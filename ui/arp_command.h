// SPDX-License-Identifier: MIT
// The command that drops the workstation's ARP entry for a device after a
// setting was changed: "arp -d <address>", or where no arp program is
// installed (Debian ships none without net-tools) "ip neigh flush to <address>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel {

inline constexpr int ARP_COMMAND_LINE_SIZE = 64;  // the line buffer, terminator included

/// "arp -d %s" with the address, cut to what the line buffer holds.
std::string ArpCommandLine(std::string_view address);
/// The argv started for the address: the words of the command line, split at
/// blanks as a command line is; without arp, "ip neigh flush to" and the
/// same address words. An empty address gives no address word.
std::vector<std::string> ArpFlushArgv(std::string_view address, bool arpOnPath);
/// True when one of the directories in pathValue (PATH syntax; an empty entry
/// is the current directory) holds an executable file called name.
bool ProgramOnPath(std::string_view name, std::string_view pathValue);
/// Whether "arp" is on the process's PATH, looked up at the first call only.
bool ArpProgramAvailable();

}  // namespace orvel
