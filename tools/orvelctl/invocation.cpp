// SPDX-License-Identifier: MIT
#include "invocation.h"

#include <algorithm>
#include <array>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/can_speed.h"

namespace orvel::ctl {

namespace {

// Turns argument words into a checked Invocation, or into a message that names the first thing
// wrong. ParseCommandLine sorts the arguments into options and words and hands the words to
// ParseCommandWords, which finds the command in COMMANDS, compares the operand count and leaves
// the values to ParseOperands. Failure travels back as false with the reason in *error, so the &&
// chains stop at the first bad operand and keep its message. CommandName reads the same table the
// other way, from the enum value to the word.
struct CommandEntry {
    Command command;
    std::string_view name;
    std::string_view operands;  // as shown in messages; its word count is the operand count
    std::size_t operandCount;
};

// Help and Version have no row: ParseCommandLine takes them as options, and CommandName answers
// for them after its loop. The count in a row must agree with the indices ParseOperands reads; the
// 4 of set-net covers words[1] to words[4].
constexpr std::array<CommandEntry, 8> COMMANDS = {{
    {Command::Discover, "discover", "", 0},
    {Command::Show, "show", "ADDR", 1},
    {Command::SetNet, "set-net", "ADDR IP MASK GW", 4},
    {Command::SetMac, "set-mac", "ADDR MAC", 2},
    {Command::SetCan, "set-can", "ADDR SPEED", 2},
    {Command::ToApp, "to-app", "ADDR", 1},
    {Command::ToSettings, "to-settings", "ADDR", 1},
    {Command::Batch, "batch", "FILE.csv|-", 1},
}};

// Puts the role before the reason, so that a set-net error tells which of its addresses is
// malformed. Whether the value suits a host or a mask is left to the checks that follow.
bool ParseAddressOperand(std::string_view text, std::string_view role, Octets* out, std::string* error)
{
    std::string reason;
    if (!ParseIpv4(text, out, &reason)) {
        *error = std::string(role) + ": " + reason;
        return false;
    }
    return true;
}

bool ParseDevice(std::string_view text, Octets* out, std::string* error)
{
    return ParseAddressOperand(text, "device address", out, error) && CheckHostAddress(*out, "device address", error);
}

bool ParseMacOperand(std::string_view text, MacBytes* out, std::string* error)
{
    if (!ParseMac(text, out, error))
        return false;
    if (*out == MacBytes{}) {
        *error = "MAC address 00:00:00:00:00:00 is not usable";
        return false;
    }
    // A first byte of 01 has the group bit set and is refused; 02 & 01 is 0, so 02:00:0a:00:00:05
    // passes.
    if (((*out)[0] & 0x01) != 0) {
        *error = "MAC address " + FormatMac(*out) +
                 " is a group (multicast or broadcast) address: the lowest bit of its first byte must be 0";
        return false;
    }
    return true;
}

bool ParseSpeedOperand(std::string_view text, std::uint8_t* out, std::string* error)
{
    const auto code = CanSpeedCode(text);
    // Tests whether a code was found, not its value, so a code of 0 would not be mistaken for an
    // unknown speed.
    if (!code) {
        *error = "unknown CAN speed \"" + std::string(text) + "\": use 1000, 800, 500, 250 or 100 (kbit/s)";
        return false;
    }
    *out = *code;
    return true;
}

// A whole number from 1 to max without leading zeros.
bool ParseCount(std::string_view option, std::string_view text, int max, const char* unit, int* out, std::string* error)
{
    // Seven digits at most, so that the value cannot outgrow an int.
    bool valid = !text.empty() && text.size() <= 7 && text[0] != '0';
    int value = 0;
    for (std::size_t i = 0; valid && i < text.size(); ++i) {
        valid = text[i] >= '0' && text[i] <= '9';
        value = value * 10 + (text[i] - '0');
    }
    if (!valid || value > max) {
        *error = std::string(option) + " \"" + std::string(text) + "\": expected " + unit + " from 1 to " +
                 std::to_string(max);
        return false;
    }
    *out = value;
    return true;
}

bool AddRange(std::string_view text, std::vector<AddressRange>* ranges, std::string* error)
{
    AddressRange range;
    if (!ParseAddressRange(text, &range, error)) {
        *error = "--network " + *error;
        return false;
    }
    for (const AddressRange& other : *ranges)
        if (Overlap(range, other)) {
            *error = "--network " + range.Text() + " and " + other.Text() + " overlap: give each address once";
            return false;
        }
    ranges->push_back(range);
    return true;
}

bool AddBroadcast(std::string_view text, std::vector<Octets>* addresses, std::string* error)
{
    Octets address{};
    std::string reason;
    if (!ParseIpv4(text, &address, &reason)) {
        *error = "--broadcast-to: " + reason;
        return false;
    }
    // The limited broadcast never leaves the workstation's own networks.
    if (!IsAssignable(address)) {
        *error = "--broadcast-to " + FormatIpv4(address) +
                 " is no directed-broadcast address: give the last address of a network behind a router, e.g. "
                 "10.90.32.255";
        return false;
    }
    if (std::find(addresses->begin(), addresses->end(), address) == addresses->end())
        addresses->push_back(address);
    return true;
}

// Whether args[*i] is the option, alone (its value the next argument) or as
// "--option=value"; *value gets the value.
bool TakeValue(const std::vector<std::string_view>& args, std::size_t* i, std::string_view option,
               std::string_view* value, bool* taken, std::string* error)
{
    const std::string_view arg = args[*i];
    *taken = false;
    if (arg == option) {
        *taken = true;
        if (*i + 1 == args.size()) {
            *error = std::string(option) + " needs a value";
            return false;
        }
        *value = args[++*i];
        return true;
    }
    if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
        *taken = true;
        *value = arg.substr(option.size() + 1);
    }
    return true;
}

// Relies on ParseCommandWords having compared the word count, as the indices are not checked here.
// Values go straight into *out, so those before a bad operand stay filled.
bool ParseOperands(Command command, const std::vector<std::string_view>& words, Invocation* out, std::string* error)
{
    switch (command) {
    case Command::Show:
    case Command::ToApp:
    case Command::ToSettings:
        return ParseDevice(words[1], &out->address, error);
    // CheckNetSettings comes last because it compares the three values with one another.
    case Command::SetNet:
        return ParseDevice(words[1], &out->address, error) &&
               ParseAddressOperand(words[2], "IP", &out->net.ip, error) &&
               ParseAddressOperand(words[3], "MASK", &out->net.mask, error) &&
               ParseAddressOperand(words[4], "GW", &out->net.gateway, error) && CheckNetSettings(out->net, error);
    case Command::SetMac:
        return ParseDevice(words[1], &out->address, error) && ParseMacOperand(words[2], &out->mac, error);
    case Command::SetCan:
        return ParseDevice(words[1], &out->address, error) && ParseSpeedOperand(words[2], &out->canSpeedCode, error);
    case Command::Batch:
        // Only the name is kept; ReadBatch opens the file once the whole command line has been
        // accepted.
        out->batchFile = std::string(words[1]);
        return true;
    default:
        return true;
    }
}

}  // namespace

std::string_view CommandName(Command command)
{
    for (const CommandEntry& entry : COMMANDS)
        if (entry.command == command)
            return entry.name;
    return command == Command::Version ? "--version" : "--help";
}

// On a bad operand *out may be partly filled, so a caller must not use it after false;
// ParseCommandLine passes its own local copy.
bool ParseCommandWords(const std::vector<std::string_view>& words, Invocation* out, std::string* error)
{
    if (words.empty()) {
        *error = "no command given (try --help)";
        return false;
    }
    for (const CommandEntry& entry : COMMANDS) {
        if (entry.name != words[0])
            continue;
        // words[0] is the command itself, and the empty case has returned above, so the
        // subtraction cannot wrap. A lone "show" gives "show takes 1 operand: show ADDR (got 0)".
        if (words.size() - 1 != entry.operandCount) {
            *error = std::string(entry.name) + " takes " +
                     (entry.operandCount == 0
                          ? std::string("no operands")
                          : std::to_string(entry.operandCount) + " operand" + (entry.operandCount == 1 ? "" : "s") +
                                ": " + std::string(entry.name) + " " + std::string(entry.operands)) +
                     " (got " + std::to_string(words.size() - 1) + ")";
            return false;
        }
        out->command = entry.command;
        return ParseOperands(entry.command, words, out, error);
    }
    *error = "unknown command \"" + std::string(words[0]) + "\" (try --help)";
    return false;
}

bool ParseCommandLine(const std::vector<std::string_view>& args, Invocation* out, std::string* error)
{
    Invocation result;
    std::vector<std::string_view> words;
    bool help = false;
    bool version = false;
    int formats = 0;
    bool optionsEnded = false;
    bool rateGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded) {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h" || arg == "help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--json") {
            result.format = OutputFormat::Json;
            ++formats;
        } else if (arg == "--verbose") {
            result.verbose = true;
        } else if (arg == "--csv") {
            result.format = OutputFormat::Csv;
            ++formats;
        } else if (arg == "--only") {
            result.search.localNetworks = false;
        } else if (arg.starts_with("--timeout") || arg.starts_with("--network") || arg.starts_with("--rate") ||
                   arg.starts_with("--broadcast-to")) {
            std::string_view value;
            bool taken = false;
            if (!TakeValue(args, &i, "--timeout", &value, &taken, error))
                return false;
            if (taken) {
                if (!ParseCount("--timeout", value, TIMEOUT_MAX_MS, "milliseconds", &result.timeoutMs, error))
                    return false;
                continue;
            }
            if (!TakeValue(args, &i, "--rate", &value, &taken, error))
                return false;
            if (taken) {
                if (!ParseCount("--rate", value, SWEEP_RATE_MAX, "datagrams a second", &result.search.rate, error))
                    return false;
                rateGiven = true;
                continue;
            }
            if (!TakeValue(args, &i, "--network", &value, &taken, error))
                return false;
            if (taken) {
                if (!AddRange(value, &result.search.ranges, error))
                    return false;
                continue;
            }
            if (!TakeValue(args, &i, "--broadcast-to", &value, &taken, error))
                return false;
            if (taken) {
                if (!AddBroadcast(value, &result.search.broadcastTo, error))
                    return false;
                continue;
            }
            *error = "unknown option \"" + std::string(arg) + "\" (try --help)";
            return false;
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            // "-" alone is an operand: batch - reads standard input.
            *error = "unknown option \"" + std::string(arg) + "\" (try --help)";
            return false;
        } else {
            words.push_back(arg);
        }
    }
    if (help || version) {
        result.command = help ? Command::Help : Command::Version;
        *out = result;
        return true;
    }
    if (formats > 1) {
        *error = "--json and --csv exclude each other";
        return false;
    }
    if (!ParseCommandWords(words, &result, error))
        return false;
    if (formats > 0 && result.command != Command::Discover && result.command != Command::Show) {
        *error = "--json and --csv apply to discover and show only";
        return false;
    }
    const bool beyond = !result.search.ranges.empty() || !result.search.broadcastTo.empty();
    const bool onlyGiven = !result.search.localNetworks;
    if ((beyond || onlyGiven || rateGiven) && result.command != Command::Discover) {
        *error = "--network, --broadcast-to, --only and --rate apply to discover only";
        return false;
    }
    if (onlyGiven && !beyond) {
        *error = "--only searches the given networks instead of the local ones: give --network or --broadcast-to";
        return false;
    }
    if (rateGiven && result.search.ranges.empty()) {
        *error = "--rate paces the sweep of a --network range: give one";
        return false;
    }
    *out = result;
    return true;
}

}  // namespace orvel::ctl
