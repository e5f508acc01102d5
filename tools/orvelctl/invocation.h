// SPDX-License-Identifier: MIT
// One checked request of the operator: which command, on which device, with
// which values. Everything in it has been validated; nothing is sent before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "address_range.h"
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
/// Datagrams a second of a sweep: a router resolves each address it has not
/// seen with a broadcast on the device network, and at this rate that stays
/// at about a hundred a second, well below what storm control on plant
/// networks acts on. A /24 takes about 2.5 s, a /16 about 11 min.
inline constexpr int SWEEP_RATE_DEFAULT = 200;
inline constexpr int SWEEP_RATE_MAX = 100000;

/// Where discover looks besides (or, with --only, instead of) the
/// workstation's own networks.
struct SearchPlan {
    bool localNetworks = true;
    std::vector<AddressRange> ranges;  // swept by unicast, paced
    std::vector<Octets> broadcastTo;   // directed broadcasts beyond a router
    int rate = SWEEP_RATE_DEFAULT;     // datagrams a second of the sweep
};

struct Invocation {
    Command command = Command::Help;
    Octets address{};
    NetSettings net{};
    MacBytes mac{};
    std::uint8_t canSpeedCode = 0;
    std::string batchFile;  // "-": standard input
    OutputFormat format = OutputFormat::Table;
    int timeoutMs = 0;     // 0: the command's own default
    SearchPlan search;     // discover: where beyond the local networks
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
