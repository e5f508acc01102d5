// SPDX-License-Identifier: MIT
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "protocol/can_speed.h"

namespace orvel::devsim {
namespace {

// Turns the command line into the simulator's options, or into one error message and no options.
// Arguments are read left to right, and a device description is split again into key=value items
// that fill one device. Defaults that depend on several items, and checks that involve several
// options, wait until everything has been read, so order seldom matters. The first error ends the
// parsing.
constexpr std::int64_t MAX_DELAY_MS = 600000;
constexpr int DEFAULT_PREFIX = 24;

// Accepts the text only if all of it is a number within low..high. "12x" stops before the end, an
// empty text or one too large for the type sets rc, and neither leading blanks nor a "+" is taken.
// *out is written only on success, so a default already in it survives a failure.
template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number* out)
{
    Number value{};
    const auto [end, rc] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (rc != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Returns false so that a check can report and leave in one statement.
bool Fail(std::string* error, std::string text)
{
    *error = std::move(text);
    return false;
}

// Applies one item to the device. The have flags tell the caller which values were given, since a
// zero gateway or MAC could not show that. On failure the device may be partly changed; the caller
// then discards it.
bool ApplyDeviceKey(std::string_view key, std::string_view value, SimDevice* device, std::optional<int>* prefix,
                    bool* haveIp, bool* haveMac, bool* haveGateway, std::string* error)
{
    if (key == "ip") {
        if (!ParseIpv4Prefix(value, &device->net.ip, prefix) || !IsAssignable(device->net.ip))
            return Fail(error, "ip wants a host address A.B.C.D[/LEN]: " + std::string(value));
        *haveIp = true;
    } else if (key == "mask") {
        const std::optional<Octets> mask = ParseIpv4(value);
        const std::optional<int> length = mask ? PrefixOfMask(*mask) : std::nullopt;
        if (!length || *length == 0)
            return Fail(error, "mask wants a contiguous mask: " + std::string(value));
        *prefix = *length;
    } else if (key == "gw") {
        // Any well-formed address is taken; unlike ip, it need not be a host address.
        const std::optional<Octets> gateway = ParseIpv4(value);
        if (!gateway)
            return Fail(error, "gw wants A.B.C.D: " + std::string(value));
        device->net.gateway = *gateway;
        *haveGateway = true;
    } else if (key == "mac") {
        // Written as the state dump writes it: ':' only, so a description reads back alike.
        if (std::string ignored; value.find('-') != std::string_view::npos || !ParseMac(value, &device->mac, &ignored))
            return Fail(error, "mac wants six hex pairs aa:bb:cc:dd:ee:ff: " + std::string(value));
        *haveMac = true;
    } else if (key == "mode") {
        if (value == "settings")
            device->mode = Mode::Settings;
        else if (value == "app")
            device->mode = Mode::App;
        else
            return Fail(error, "mode wants settings or app: " + std::string(value));
    } else if (key == "can") {
        const std::optional<std::uint8_t> code = CanSpeedCode(value);
        if (!code)
            return Fail(error, "can wants 1000, 800, 500, 250 or 100: " + std::string(value));
        device->canSpeedCode = *code;
    } else if (key == "can-code") {
        // The type is spelled out because the literals are int and the target is not. A text like
        // 256 does not fit the type and already fails in the conversion.
        if (!ParseNumber<std::uint8_t>(value, 0, 255, &device->canSpeedCode))
            return Fail(error, "can-code wants 0..255: " + std::string(value));
    } else if (key == "ignore-sets") {
        // The key works by being present, so ignore-sets=0 is an error rather than a way to switch
        // it off.
        if (!value.empty())
            return Fail(error, "ignore-sets takes no value");
        device->ignoreSets = true;
    } else {
        return Fail(error, "unknown device key: " + std::string(key));
    }
    return true;
}

}  // namespace

std::optional<SimDevice> ParseDeviceDescription(std::string_view description, std::string* error)
{
    SimDevice device;
    std::optional<int> prefix;
    bool haveIp = false;
    bool haveMac = false;
    bool haveGateway = false;
    // The views point into the caller's text, which stays in place while description is only
    // narrowed.
    std::set<std::string_view> seen;
    while (!description.empty()) {
        const std::size_t comma = description.find(',');
        const std::string_view item = description.substr(0, comma);
        // Without the npos test, npos + 1 would wrap to 0 and the last item would be read again.
        // One trailing comma simply ends the loop; a doubled comma gives an empty key, which is
        // refused below.
        description = comma == std::string_view::npos ? std::string_view{} : description.substr(comma + 1);
        const std::size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        // An item without "=" gets an empty value here; only ignore-sets may be written that way.
        const std::string_view value = equals == std::string_view::npos ? std::string_view{} : item.substr(equals + 1);
        if (key.empty() || (equals == std::string_view::npos && key != "ignore-sets")) {
            *error = "device item is not key=value: " + std::string(item);
            return std::nullopt;
        }
        // Only the same key counts as a repeat. can and can-code are different keys for one field,
        // so the later of the two wins.
        if (!seen.insert(key).second) {
            *error = "device key given twice: " + std::string(key);
            return std::nullopt;
        }
        if (!ApplyDeviceKey(key, value, &device, &prefix, &haveIp, &haveMac, &haveGateway, error))
            return std::nullopt;
    }
    if (!haveIp) {
        *error = "a device needs ip=A.B.C.D[/LEN]";
        return std::nullopt;
    }
    // Set after the loop so that ip and mask may come in either order. With neither /LEN nor mask,
    // the length is 24, that is 255.255.255.0.
    device.net.mask = MaskOfPrefix(prefix.value_or(DEFAULT_PREFIX));
    if (!haveGateway)
        device.net.gateway = AddressFromValue((AddressValue(device.net.ip) & AddressValue(device.net.mask)) + 1);
    if (!haveMac) {
        const Octets& ip = device.net.ip;
        device.mac = MacBytes{0x02, 0x00, ip[0], ip[1], ip[2], ip[3]};
    }
    return device;
}

ParsedOptions ParseOptions(const std::vector<std::string_view>& args)
{
    Options options;
    // Kept apart from the devices until the end, so the option also covers devices described after
    // it.
    bool ignoreSets = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Puts the option's name before the message, as in "--many: needs a value". arg still
        // names the option after i has moved on to its value.
        const auto fail = [&arg](const std::string& text) {
            return ParsedOptions{std::nullopt, std::string(arg) + ": " + text};
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Returns at once, so help needs no device and later arguments are not looked at.
            return ParsedOptions{options, {}};
        }
        if (arg == "--ignore-sets") {
            ignoreSets = true;
            continue;
        }
        if (arg == "--many-by-address") {
            options.crowd.byAddress = true;
            continue;
        }
        // The options that take a value. A new one needs both an entry here and a branch below;
        // without the branch it ends in the last else.
        static constexpr std::string_view VALUED[] = {
            "--device", "--iface",     "--to-app-delay", "--to-settings-delay",
            "--many",   "--many-base", "--log",          "--state"};
        // Tested before the value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (std::find(std::begin(VALUED), std::end(VALUED), arg) == std::end(VALUED))
            return fail(arg.starts_with("-") ? "unknown option (see --help)" : "unexpected argument");
        if (i + 1 >= args.size())
            return fail("needs a value");
        // Takes the next argument whatever it looks like, which is what lets "--log -" work.
        const std::string_view value = args[++i];
        if (arg == "--device") {
            std::string error;
            std::optional<SimDevice> device = ParseDeviceDescription(value, &error);
            if (!device)
                return fail(error);
            options.devices.push_back(*device);
        } else if (arg == "--iface") {
            // Linux interface names have at most 15 characters and no slash.
            if (value.empty() || value.size() > 15 || value.find('/') != std::string_view::npos)
                return fail("not an interface name");
            options.iface = value;
        } else if (arg == "--to-app-delay") {
            // The type is given because the literal 0 is an int while the limit and the target are
            // 64-bit, and deduction would fail.
            if (!ParseNumber<std::int64_t>(value, 0, MAX_DELAY_MS, &options.timing.toAppDelayMs))
                return fail("wants milliseconds 0..600000");
        } else if (arg == "--to-settings-delay") {
            if (!ParseNumber<std::int64_t>(value, 0, MAX_DELAY_MS, &options.timing.toSettingsDelayMs))
                return fail("wants milliseconds 0..600000");
        } else if (arg == "--many") {
            if (!ParseNumber(value, 1, CROWD_MAX, &options.crowd.count))
                return fail("wants a count 1..100000");
        } else if (arg == "--many-base") {
            std::optional<int> prefix;
            if (!ParseIpv4Prefix(value, &options.crowd.base, &prefix) || !IsAssignable(options.crowd.base))
                return fail("wants a host address A.B.C.D[/LEN]");
            // Without a prefix length in the value, the one already in the options stays.
            options.crowd.prefix = prefix.value_or(options.crowd.prefix);
        } else if (arg == "--log") {
            options.logPath = value;
        } else if (arg == "--state") {
            options.statePath = value;
        } else {
            return fail("unknown option (see --help)");  // listed in VALUED but not handled
        }
    }
    if (options.devices.empty() && options.crowd.count == 0)
        return ParsedOptions{std::nullopt, "nothing to simulate: give --device or --many"};
    // Needs both the base and the count, which may be given in either order, so it can't be
    // checked inside the loop.
    if (options.crowd.count > 0 && !CrowdAddresses(options.crowd.base, options.crowd.count))
        return ParsedOptions{std::nullopt, "--many-base: the crowd runs past the unicast addresses"};
    // Only ever switches the flag on: a device that asked for it itself keeps it without the
    // global option.
    for (SimDevice& device : options.devices)
        device.ignoreSets = device.ignoreSets || ignoreSets;
    return ParsedOptions{options, {}};
}

const char* UsageText()
{
    // The defaults and ranges in this text are typed by hand, such as /24 and 1500 ms; a change to
    // the constants or to Timing must be repeated here.
    return R"(Usage: orvel_devsim [OPTION]...
Simulates devices in settings mode (UDP 50026) and application mode (UDP 50024).
Run it only inside a network namespace of its own (see scripts/lab.sh).

  --device DESCRIPTION   one device, repeatable: key=value items joined by ',':
                           ip=A.B.C.D[/LEN]  address, prefix length (default /24)   required
                           mask=A.B.C.D      subnet mask instead of /LEN
                           gw=A.B.C.D        gateway (default: first host of the subnet)
                           mac=aa:bb:cc:dd:ee:ff  (default 02:00 and the four address octets)
                           mode=settings|app (default settings)
                           can=1000|800|500|250|100  CAN speed (default 500)
                           can-code=N        raw CAN speed code 0..255 instead of can=
                           ignore-sets       this device ignores set requests and commits
  --iface NAME           re-address interface NAME when a commit moves a device
                         ("ip addr replace" the new address, "ip addr del" the old one)
  --to-app-delay MS      delay before OP_TO_APP takes effect (default 0)
  --to-settings-delay MS delay before MSG_APP_TO_SETTINGS takes effect (default 1500)
  --ignore-sets          every device ignores set requests and commits
  --many N               answer each OP_GET_CONFIG and each discovery with N replies from
                         N distinct made-up addresses (1..100000)
  --many-base A.B.C.D[/LEN]  first address of those (default 10.20.0.1/16)
  --many-by-address      each of those answers only what is sent to its own address
                         (and broadcasts): every other one in settings mode, the
                         rest in application mode; for a sweep behind a router
  --log FILE             one line per datagram received and sent ('-': standard output)
  --state FILE           key=value dump of every device, rewritten after each change
  --help                 this text

SIGTERM and SIGINT end it cleanly.
Example:
  orvel_devsim --iface eth0 --device ip=10.10.1.21/24,mode=settings,can=250 \
               --log d1.log --state d1.state
)";
}

}  // namespace orvel::devsim
