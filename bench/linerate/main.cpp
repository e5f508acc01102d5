// SPDX-License-Identifier: MIT
// orvel_linerate: a crowd's answers at line rate, for benchmarks' labs only.
//   orvel_linerate --devices N [--network A.B.C.D/P] [--kinds both|replies|announcements|split]
//                  [--rate R] [--threads T] [--ports R,A] (--to A.B.C.D | --answer) [--timeout S] [--out FILE]
//                  [--cpus C,C...]
// --to sends at once to that workstation; --answer first waits (at most the
// timeout) for a search request on the device ports and answers whoever
// sent it. R is datagrams a second, 0 (the default) as fast as the link
// takes them. T sending threads (default 4) share the devices. --ports sends the replies and announcements to other
// ports than the workstation's two (a bare receive loop's). Prints (to FILE, else stdout) "listening=1" once the device
// ports are bound, then sent=, wanted=, failed=, elapsed_ms=, rate_per_s=. --cpus keeps every sending thread to
// those processors, away from the program measured.
// Refuses to run where any link but loopback, veth or a bridge exists: the
// machine's own network namespace.
#include <arpa/inet.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "line_rate_sender.h"
#include "processor_set.h"
#include "net/address_readings.h"
#include "protocol/ports.h"

namespace {

constexpr int kMaxTimeoutS = 60;

struct Options {
    orvel::bench::CrowdPlan plan;
    double rate = 0;
    int threads = orvel::bench::kSenderThreads;
    unsigned replyPort = orvel::PORT_BOOT_HOST;
    unsigned announcePort = orvel::PORT_APP_HOST;
    std::string to;
    bool answer = false;
    int timeoutS = 10;
    std::string out;
    std::vector<int> processors;  // --cpus: run only on these
};

// A lab's namespace has loopback and virtual links only; the machine's own
// has its real adapters. An interface whose driver cannot be told counts as real.
bool OnlyVirtualLinks()
{
    struct if_nameindex* all = ::if_nameindex();
    if (all == nullptr)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool virtualOnly = fd >= 0;
    for (const struct if_nameindex* i = all; virtualOnly && i->if_index != 0; ++i) {
        if (std::strcmp(i->if_name, "lo") == 0)
            continue;
        ethtool_drvinfo info{};
        info.cmd = ETHTOOL_GDRVINFO;
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", i->if_name);
        request.ifr_data = reinterpret_cast<char*>(&info);
        virtualOnly = ::ioctl(fd, SIOCETHTOOL, &request) == 0 &&
                      (std::strcmp(info.driver, "veth") == 0 || std::strcmp(info.driver, "bridge") == 0);
    }
    if (fd >= 0)
        ::close(fd);
    ::if_freenameindex(all);
    return virtualOnly;
}

bool ParseNetwork(const char* text, orvel::bench::CrowdPlan* plan)
{
    std::optional<int> prefix;
    if (!orvel::ParseIpv4Prefix(text, &plan->network, &prefix) || !prefix)
        return false;
    plan->prefix = *prefix;
    return true;
}

bool Parse(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--answer") {
            o->answer = true;
            continue;
        }
        if (value == nullptr)
            return false;
        ++i;
        if (arg == "--devices")
            o->plan.devices = std::atoi(value);
        else if (arg == "--network" && !ParseNetwork(value, &o->plan))
            return false;
        else if (arg == "--kinds")
            o->plan.kinds = std::strcmp(value, "replies") == 0         ? orvel::bench::CrowdKinds::Replies
                            : std::strcmp(value, "announcements") == 0 ? orvel::bench::CrowdKinds::Announcements
                            : std::strcmp(value, "split") == 0         ? orvel::bench::CrowdKinds::Split
                                                                       : orvel::bench::CrowdKinds::Both;
        else if (arg == "--rate")
            o->rate = std::atof(value);
        else if (arg == "--ports" && std::sscanf(value, "%u,%u", &o->replyPort, &o->announcePort) != 2)
            return false;
        else if (arg == "--threads")
            o->threads = std::atoi(value);
        else if (arg == "--to")
            o->to = value;
        else if (arg == "--timeout")
            o->timeoutS = std::atoi(value);
        else if (arg == "--out")
            o->out = value;
        else if (arg == "--cpus" && !orvel::bench::ParseProcessors(value, &o->processors))
            return false;
        else if (arg != "--network" && arg != "--ports" && arg != "--cpus")
            return false;
    }
    return o->plan.devices > 0 && o->timeoutS > 0 && o->timeoutS <= kMaxTimeoutS && (o->answer != !o->to.empty());
}

int BoundSocket(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return -1;
    return fd;
}

// The workstation's address from the first request on either device port.
bool AwaitRequest(int boot, int app, int timeoutMs, std::uint32_t* from)
{
    pollfd fds[2] = {{boot, POLLIN, 0}, {app, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0)
        return false;
    const int fd = (fds[0].revents & POLLIN) != 0 ? boot : app;
    std::uint8_t request[512];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    if (::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&sender), &length) < 0)
        return false;
    *from = sender.sin_addr.s_addr;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(
            "usage: orvel_linerate --devices N [--network A.B.C.D/P] [--kinds both|replies|announcements|split]\n"
            "                      [--rate R] [--threads T] [--ports R,A] (--to A.B.C.D | --answer) [--timeout "
            "S<=60] [--out FILE] [--cpus C,C...]\n",
            stderr);
        return 2;
    }
    if (!OnlyVirtualLinks()) {
        std::fputs("orvel_linerate: runs only inside a lab's network namespace (loopback and veth links only)\n",
                   stderr);
        return 1;
    }
    // Before any thread exists, so that every sending thread keeps to them.
    if (!options.processors.empty() && !orvel::bench::RunOnlyOn(options.processors)) {
        std::fputs("orvel_linerate: cannot keep to the processors of --cpus\n", stderr);
        return 1;
    }
    orvel::bench::LineRateSender sender;
    if (!sender.Prepare(options.plan)) {
        std::fputs("orvel_linerate: the network cannot hold that many devices\n", stderr);
        return 2;
    }
    FILE* out = options.out.empty() ? stdout : std::fopen(options.out.c_str(), "w");
    if (out == nullptr)
        return 1;

    std::uint32_t to = 0;
    int boot = -1;
    int app = -1;
    if (options.answer) {
        boot = BoundSocket(orvel::PORT_BOOT_DEVICE);
        app = BoundSocket(orvel::PORT_APP_DEVICE);
        if (boot < 0 || app < 0) {
            std::fputs("orvel_linerate: cannot bind the device ports\n", stderr);
            return 1;
        }
        std::fputs("listening=1\n", out);
        std::fflush(out);
        if (!AwaitRequest(boot, app, options.timeoutS * 1000, &to)) {
            std::fputs("orvel_linerate: no request came\n", stderr);
            return 3;
        }
    } else if (::inet_pton(AF_INET, options.to.c_str(), &to) != 1) {
        std::fputs("orvel_linerate: --to takes a dotted address\n", stderr);
        return 2;
    }
    const orvel::bench::SendFigures figures =
        sender.Send(options.threads, to, static_cast<std::uint16_t>(options.replyPort),
                    static_cast<std::uint16_t>(options.announcePort), options.rate, options.timeoutS * 1000);
    std::fprintf(out, "wanted=%ld\nsent=%ld\nfailed=%ld\nelapsed_ms=%.2f\nrate_per_s=%.0f\n", figures.wanted,
                 figures.sent, figures.failed, figures.elapsedMs, figures.ratePerSecond);
    std::fflush(out);
    return figures.sent == figures.wanted ? 0 : 4;
}
