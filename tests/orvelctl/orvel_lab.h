// SPDX-License-Identifier: MIT
// A workstation and a simulated device rack in namespaces of their own:
//   host namespace: h0 10.77.1.1/24       device namespace: d0 10.77.1.2/24 and
//   (orvelctl, capture tools)   <-veth->  every simulated device's address
// orvel_devsim runs in the device namespace and moves addresses on d0 when a
// device commits a new IP. Everything ends with the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/netns_lab.h"

namespace orvel::ctl::test {

struct RunResult {
    int status = -1;  // exit status, 128 + signal, or -1 when it ran too long
    std::string output;  // standard output and standard error together
};

class OrvelLab {
public:
    ~OrvelLab();

    /// deviceCidrs go onto d0; simArgs are orvel_devsim's arguments after
    /// --iface, --state and --log. False with the reason when the lab can't be made.
    bool Start(const std::vector<std::string>& deviceCidrs, const std::vector<std::string>& simArgs,
               std::string* why);

    /// Runs a program in the host namespace to its end.
    RunResult RunInHost(const std::vector<std::string>& argv, int timeoutMs = 30000);
    RunResult Orvelctl(const std::vector<std::string>& args, int timeoutMs = 30000);
    /// Starts a program in the host namespace with its output into a file; its pid.
    pid_t StartInHost(const std::vector<std::string>& argv, const std::string& outputPath);
    /// SIGTERM and reap, for what StartInHost started.
    void Stop(pid_t pid);

    /// The simulator's state dump: "device0.ip=10.77.1.20" lines.
    std::string SimulatorState() const;
    std::string SimulatorLog() const;
    orvel::test::NetnsLab& Lab() { return m_lab; }
    int HostNamespace() const { return m_host; }
    /// A fresh path in this lab's scratch folder.
    std::string ScratchPath(const std::string& name) const;

private:
    orvel::test::NetnsLab m_lab;
    int m_host = -1;
    int m_device = -1;
    int m_hostFd = -1;
    pid_t m_simulator = -1;
    std::vector<pid_t> m_started;
    std::string m_scratch;
};

}  // namespace orvel::ctl::test
