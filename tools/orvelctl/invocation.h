// SPDX-License-Identifier: MIT
// One checked request of the operator: which command, on which device, with
// which values. Everything in it has been validated; nothing is sent before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net_settings.h"
#include "protocol/config_packet.h"

namespace orvel::ctl {

enum class Command {
    Help,
    Version,
    Discover,
    Show,
    SetNet,
    SetMac,
    SetCan,
    ToApp,
    ToSettings,
    Batch
};
enum class OutputFormat {
    Table,
    Json,
    Csv
};

inline constexpr int TIMEOUT_MAX_MS = 600000;

struct Invocation {
    Command command = Command::Help;
    Octets address{};
    NetSettings net{};
    MacBytes mac{};
    std::uint8_t canSpeedCode = 0;
    std::string batchFile;  // "-": standard input
    OutputFormat format = OutputFormat::Table;
    int timeoutMs = 0;     // 0: the command's own default
    bool verbose = false;  // the transport's own log lines on standard error
};

/// The program's arguments (without argv[0]); options may stand anywhere
/// before a "--", after which every argument is a command word or operand.
bool ParseCommandLine(const std::vector<std::string_view>& args, Invocation* out, std::string* error);
/// A command word and its operands, as on the command line or in a batch line.
bool ParseCommandWords(const std::vector<std::string_view>& words, Invocation* out, std::string* error);

/// The command word as typed, e.g. "set-net".
std::string_view CommandName(Command command);

}  // namespace orvel::ctl
