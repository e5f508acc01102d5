// SPDX-License-Identifier: MIT
// A workstation and racks of simulated devices, in namespaces of their own:
//   host namespace: hN 10.77.<N+1>.1/24    rack N namespace: d0 10.77.<N+1>.2/24
//   (orvelctl, capture tools)    <-veth->  and every simulated device's address
// One orvel_devsim runs in each rack and moves addresses on its d0 when a
// device commits a new IP. Everything ends with the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/netns_lab.h"

namespace orvel::ctl::test {

struct RunResult {
    int status = -1;     // exit status, 128 + signal, or -1 when it ran too long
    std::string output;  // standard output and standard error together
};

struct Rack {
    std::vector<std::string> deviceCidrs;  // onto the rack's d0
    std::vector<std::string> simArgs;      // orvel_devsim's, after --iface, --state and --log
};

class OrvelLab {
public:
    ~OrvelLab();

    /// False with the reason when the lab can't be made.
    bool Start(const std::vector<Rack>& racks, std::string* why);

    /// Runs a program in the host namespace to its end.
    RunResult RunInHost(const std::vector<std::string>& argv, int timeoutMs = 30000);
    RunResult Orvelctl(const std::vector<std::string>& args, int timeoutMs = 30000);
    /// orvelctl with standard output and error into a pipe whose reader has
    /// gone; its exit status (no output can be kept).
    int OrvelctlIntoClosedPipe(const std::vector<std::string>& args, int timeoutMs = 30000);
    /// Starts a program in the host namespace with its output into a file; its pid.
    pid_t StartInHost(const std::vector<std::string>& argv, const std::string& outputPath);
    /// SIGTERM and reap, for what StartInHost started.
    void Stop(pid_t pid);
    /// Waits up to timeoutMs until a UDP socket is bound to each of the ports
    /// in the namespace of pid (one StartInHost started); false when one
    /// stays unbound or the process is gone.
    bool WaitUntilBound(pid_t pid, const std::vector<int>& ports, int timeoutMs);

    /// A rack simulator's state dump: "device0.ip=10.77.1.20" lines.
    std::string SimulatorState(int rack = 0) const;
    std::string SimulatorLog(int rack = 0) const;
    int RackCount() const
    {
        return static_cast<int>(m_simulators.size());
    }
    orvel::test::NetnsLab& Lab()
    {
        return m_lab;
    }
    int HostNamespace() const
    {
        return m_host;
    }
    /// A fresh path in this lab's scratch folder.
    std::string ScratchPath(const std::string& name) const;

private:
    /// Runs argv in the host namespace with both output streams on outFd,
    /// which it closes; the exit status, or -1 when it ran too long or could
    /// not start (*error says why).
    int RunInHostInto(const std::vector<std::string>& argv, int outFd, int timeoutMs, std::string* error);
    static std::vector<std::string> OrvelctlArgv(const std::vector<std::string>& args);

    orvel::test::NetnsLab m_lab;
    int m_host = -1;
    int m_hostFd = -1;
    std::vector<pid_t> m_simulators;
    std::vector<pid_t> m_started;
    std::string m_scratch;
};

}  // namespace orvel::ctl::test
