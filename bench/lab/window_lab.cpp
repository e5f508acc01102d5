// SPDX-License-Identifier: MIT
#include "window_lab.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "proc_figures.h"
#include "tests/support/child_process.h"

namespace orvel::bench {
namespace {

// Builds a network of two namespaces and runs programs on its device side. Start moves this
// process into a private network, adds the device namespace and joins the two with a veth pair
// before it configures the near end. The spawning calls use the namespace Start stored, so it has
// to succeed first. StartSimulator launches through SpawnInDevices and then polls the log for
// readiness. Failures leave their reason in why.
constexpr int kCommandTimeoutMs = 10000;
constexpr int kSimulatorStartMs = 10000;

// Runs a command in this process's own namespace, selected by -1. Its output becomes the reason on
// failure; on success why is left alone.
bool Here(const std::vector<std::string>& argv, std::string* why)
{
    std::string output;
    if (orvel::test::RunInNamespace(-1, argv, kCommandTimeoutMs, &output))
        return true;
    *why = output;
    return false;
}

}  // namespace

int LabDidNotStart(const std::string& why)
{
    if (orvel::test::LacksNamespacePrivilege()) {
        std::printf("skipped=%s\n", why.c_str());
        return EXIT_SKIPPED;
    }
    std::fprintf(stderr, "the lab did not start, as root: %s\n", why.c_str());
    return 1;
}

bool WindowLab::Start(const std::vector<std::string>& deviceCidrs, std::string* why)
{
    // Has to come first: h0 is later placed in whichever namespace this process is in at that
    // moment.
    if (!orvel::test::EnterPrivateNetwork(why))
        return false;
    m_device = m_lab.AddNamespace("devices");
    if (m_device < 0) {
        *why = m_lab.Error();
        return false;
    }
    // The veth's near end lands in this process's namespace, named by our pid.
    if (!m_lab.Ip(m_device,
                  {"link", "add", "d0", "type", "veth", "peer", "name", "h0", "netns", std::to_string(::getpid())}) ||
        !m_lab.AddAddress(m_device, "d0", "10.77.0.2/16") || !m_lab.Ip(m_device, {"link", "set", "d0", "up"})) {
        *why = m_lab.Error();
        return false;
    }
    for (const std::string& cidr : deviceCidrs) {
        if (!m_lab.AddAddress(m_device, "d0", cidr)) {
            *why = m_lab.Error();
            return false;
        }
    }
    // h0 exists only after the link command above has succeeded, and it is addressed before it is
    // brought up.
    return Here({"ip", "addr", "add", "10.77.0.1/16", "dev", "h0"}, why) &&
           Here({"ip", "link", "set", "h0", "up"}, why);
}

pid_t WindowLab::SpawnInDevices(const std::vector<std::string>& argv, std::string* why)
{
    const pid_t pid = m_lab.Spawn(m_device, argv);
    if (pid < 0)
        *why = m_lab.Error();
    return pid;
}

int WindowLab::Wait(pid_t pid, int timeoutMs)
{
    return m_lab.Wait(pid, timeoutMs);
}

pid_t WindowLab::StartSimulator(const std::vector<std::string>& args, const std::string& logPath, std::string* why)
{
    std::vector<std::string> argv{ORVEL_DEVSIM_BIN, "--log", logPath};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = SpawnInDevices(argv, why);
    if (pid < 0)
        return -1;
    // Its first log line comes after both ports are bound. Its own line: a
    // log kept from an earlier simulator already has one.
    const std::string started = "started pid=" + std::to_string(pid) + " ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSimulatorStartMs);
    // The space at the end of the searched text keeps process 123 from matching a line written by
    // process 1234.
    while (ReadText(logPath).find(started) == std::string::npos) {
        // A wait of 0 ms only polls. A status of 0 or more means the simulator has already exited,
        // so its line can no longer be expected.
        if (std::chrono::steady_clock::now() > deadline || m_lab.Wait(pid, 0) >= 0) {
            *why = "orvel_devsim did not start: " + ReadText(logPath);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
}

void WindowLab::StopSimulator(pid_t pid)
{
    m_lab.Stop(pid);
}

}  // namespace orvel::bench
