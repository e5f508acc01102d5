// SPDX-License-Identifier: MIT
// orvel_linerate in the lab's device namespace: a crowd that answers at line
// rate, started, awaited and read back by a benchmark.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvel::bench {

class WindowLab;

struct CrowdFigures {
    long wanted = 0;
    long sent = 0;
    double elapsedMs = 0;
    double ratePerSecond = 0;
};

class LineRateCrowd {
public:
    /// Starts the sender with args (its --out and --timeout are added); with
    /// --answer among them, returns once its device ports are bound. False
    /// with the reason.
    bool Start(WindowLab& lab, const std::vector<std::string>& args, const std::string& scratch, std::string* why);
    /// Whether it has ended (after waiting at most timeoutMs).
    bool Ended(int timeoutMs = 0);
    /// Its figures once it has ended.
    CrowdFigures Figures() const;

private:
    WindowLab* m_lab = nullptr;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::string m_out;
};

}  // namespace orvel::bench
