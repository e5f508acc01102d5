// SPDX-License-Identifier: MIT
#include "interface_addresser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "net/address_readings.h"
#include "net/subnet.h"
#include "platform/sys/posix/argv_pointers.h"

// Carries a device's address change over to a real network interface by running ip commands. A
// move is first turned into argument lists, then each is run in turn as a child process and waited
// for, and its exit status goes into a report. The interface name is the only state, and the
// kernel setting for secondary addresses is written separately through /proc.
extern char** environ;

namespace orvel::devsim {

int RunCommand(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args = sys::posix::ArgvPointers(argv);
    // The simulator blocks SIGTERM and SIGINT for its signalfd; the command
    // must not inherit that, nor an ignored SIGINT from a background start.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and default signals set above take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself. A program that can't be executed may instead
    // show up as exit status 127, depending on the system library.
    if (rc != 0)
        return -1;
    int status = 0;
    // A signal handler may interrupt the wait; trying again keeps the child from being left
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::vector<std::string>> MoveCommands(const std::string& iface, const AddressMove& move)
{
    const std::string next = FormatIpv4(move.newIp) + "/" + std::to_string(move.newPrefix);
    const std::string old = FormatIpv4(move.oldIp) + "/" + std::to_string(move.oldPrefix);
    // The new address first: the old one may be the subnet's primary, and
    // the route to the workstation must never be gone in between.
    std::vector<std::vector<std::string>> commands{{"ip", "-4", "addr", "replace", next, "dev", iface}};
    if (move.dropOld && old != next)
        commands.push_back({"ip", "-4", "addr", "del", old, "dev", iface});
    return commands;
}

InterfaceAddresser::InterfaceAddresser(std::string iface) : m_iface(std::move(iface)) {}

bool InterfaceAddresser::KeepSecondaries() const
{
    const std::string path = "/proc/sys/net/ipv4/conf/" + m_iface + "/promote_secondaries";
    // The "e" closes the file on exec, so commands started meanwhile don't inherit it.
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr)
        return false;
    const bool written = std::fputs("1\n", file) >= 0;
    // The text is buffered, so a refusal by the kernel may only appear at fclose. It is called
    // first so the file is closed even when fputs failed.
    return std::fclose(file) == 0 && written;
}

bool InterfaceAddresser::Apply(const AddressMove& move, std::string* report) const
{
    bool ok = true;
    for (const std::vector<std::string>& command : MoveCommands(m_iface, move)) {
        std::string line;
        for (const std::string& arg : command)
            line += (line.empty() ? "" : " ") + arg;
        const int status = RunCommand(command);
        *report += (report->empty() ? "" : "; ") + line + " -> " + std::to_string(status);
        ok = ok && status == 0;
    }
    return ok;
}

}  // namespace orvel::devsim
