// SPDX-License-Identifier: MIT
// Figures of this process (and of others) from /proc.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace orvel::bench {

/// A "Key:   123 kB" field of /proc/<pid>/status (pid 0: this process); -1 if absent.
long StatusKb(pid_t pid, const char* key);

/// CPU time of every thread of pid, in nanoseconds (from schedstat), and
/// the context switches its threads made; false when pid is gone.
struct ThreadCpu {
    std::uint64_t cpuNs = 0;
    std::uint64_t voluntarySwitches = 0;
    std::uint64_t involuntarySwitches = 0;
};
struct CpuFigures {
    std::uint64_t cpuNs = 0;
    std::uint64_t voluntarySwitches = 0;
    std::uint64_t involuntarySwitches = 0;
    std::map<std::string, ThreadCpu> threads;  // by thread id

    /// What the threads did since before: a thread that ended meanwhile (Qt's
    /// pooled threads end when idle) drops out instead of making the sum shrink.
    CpuFigures Since(const CpuFigures& before) const;
};
bool ReadCpuFigures(pid_t pid, CpuFigures* out);

/// UDP counters of this thread's network namespace.
struct UdpFigures {
    std::uint64_t inDatagrams = 0;
    std::uint64_t rcvbufErrors = 0;
};
bool ReadUdpFigures(UdpFigures* out);

/// The whole text of a file; empty when unreadable.
std::string ReadText(const std::string& path);

}  // namespace orvel::bench
