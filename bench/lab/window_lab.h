// SPDX-License-Identifier: MIT
// The configurator's process in a private network, one veth away from a
// namespace where the device simulator runs:
//   this process: h0 10.77.0.1/16   <-veth->   device namespace: d0 10.77.0.2/16
// So the window's real transport, made in this process, finds one network
// (broadcast 10.77.255.255) and nothing it sends can leave the lab. The
// namespaces go when the process ends, however it ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/netns_lab.h"

namespace orvel::bench {

/// Exit status of a benchmark that cannot run here (ctest's SKIP_RETURN_CODE).
inline constexpr int EXIT_SKIPPED = 77;

/// What a benchmark whose lab did not start exits with, having said why: a
/// skip without the privilege for namespaces, a failure as root.
int LabDidNotStart(const std::string& why);

class WindowLab {
public:
    /// Call before any thread exists (before the QApplication). deviceCidrs
    /// are added to d0 besides 10.77.0.2/16. False with the reason.
    bool Start(const std::vector<std::string>& deviceCidrs, std::string* why);

    /// orvel_devsim in the device namespace with args, its log in logPath;
    /// returns once it has bound its ports (its pid), or -1 with the reason.
    pid_t StartSimulator(const std::vector<std::string>& args, const std::string& logPath, std::string* why);
    void StopSimulator(pid_t pid);

    /// Any program in the device namespace; its pid or -1 with the reason.
    pid_t SpawnInDevices(const std::vector<std::string>& argv, std::string* why);
    /// Its exit status, or -1 while it still runs after timeoutMs.
    int Wait(pid_t pid, int timeoutMs);

private:
    orvel::test::NetnsLab m_lab;
    int m_device = -1;
};

}  // namespace orvel::bench
