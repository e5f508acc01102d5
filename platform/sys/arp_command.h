// SPDX-License-Identifier: MIT
// The command that drops the workstation's ARP entry for a device after a
// setting was changed: "arp -d <address>", or on a system without an arp
// program (Debian ships none without net-tools) "ip neigh flush to <address>".
// The window and orvelctl start the same argv.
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
/// The same with this system's answer to ArpProgramAvailable.
std::vector<std::string> ArpFlushArgv(std::string_view address);
/// Whether this system has the arp program; each backend knows its own.
bool ArpProgramAvailable();

}  // namespace orvel
