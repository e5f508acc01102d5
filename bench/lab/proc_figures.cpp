// SPDX-License-Identifier: MIT
#include "proc_figures.h"

#include <algorithm>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvel::bench {
namespace {

// Turns text from /proc into memory, CPU, context switch and UDP figures. ReadText loads a whole
// file and the readers pick numbers out of it by key. ReadCpuFigures adds up the threads of a
// process and also keeps each one by id, which Since needs to compare two snapshots thread by
// thread. Process id 0 stands for the calling process.
std::string ProcDir(pid_t pid)
{
    return pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid);
}

std::uint64_t StatusNumber(const std::string& text, const char* key)
{
    const std::string wanted = std::string(key) + ":";
    const std::size_t at = text.find(wanted);
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + wanted.size(), nullptr, 10);
}

}  // namespace

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long StatusKb(pid_t pid, const char* key)
{
    const std::string text = ReadText(ProcDir(pid) + "/status");
    // The newline ties the key to the start of a line. From "VmRSS:  5120 kB" the conversion skips
    // the blanks and stops at the unit, giving 5120.
    const std::string wanted = "\n" + std::string(key) + ":";
    const std::size_t at = text.find(wanted);
    if (at == std::string::npos)
        return -1;
    return std::strtol(text.c_str() + at + wanted.size(), nullptr, 10);
}

bool ReadCpuFigures(pid_t pid, CpuFigures* out)
{
    const std::string tasks = ProcDir(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr)
        return false;
    *out = CpuFigures{};
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // A thread can end between the listing and these reads; its files then read as empty text
        // and its numbers become 0.
        const std::string task = tasks + "/" + entry->d_name;
        ThreadCpu thread;
        // schedstat: time on CPU (ns), time waiting, timeslices.
        thread.cpuNs = std::strtoull(ReadText(task + "/schedstat").c_str(), nullptr, 10);
        const std::string status = ReadText(task + "/status");
        // This key is also the tail of the nonvoluntary one. The search takes the first hit, and
        // the kernel writes the voluntary line first.
        thread.voluntarySwitches = StatusNumber(status, "voluntary_ctxt_switches");
        thread.involuntarySwitches = StatusNumber(status, "nonvoluntary_ctxt_switches");
        out->cpuNs += thread.cpuNs;
        out->voluntarySwitches += thread.voluntarySwitches;
        out->involuntarySwitches += thread.involuntarySwitches;
        out->threads[entry->d_name] = thread;
    }
    ::closedir(dir);
    return true;
}

CpuFigures CpuFigures::Since(const CpuFigures& before) const
{
    CpuFigures delta;
    for (const auto& [id, now] : threads) {
        const auto then = before.threads.find(id);
        // A thread that is absent from the earlier snapshot starts from zero, so all its work
        // counts.
        const ThreadCpu start = then != before.threads.end() ? then->second : ThreadCpu{};
        // The minimum keeps the unsigned subtraction from wrapping: with 900 before and 400 now,
        // as when a thread id is reused, the difference is 400 - 400 = 0.
        delta.cpuNs += now.cpuNs - std::min(start.cpuNs, now.cpuNs);
        delta.voluntarySwitches += now.voluntarySwitches - std::min(start.voluntarySwitches, now.voluntarySwitches);
        delta.involuntarySwitches +=
            now.involuntarySwitches - std::min(start.involuntarySwitches, now.involuntarySwitches);
    }
    return delta;
}

bool ReadUdpFigures(UdpFigures* out)
{
    // thread-self: the namespace of the reading thread, not of the process leader.
    std::istringstream snmp(ReadText("/proc/thread-self/net/snmp"));
    std::string header;
    std::string line;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp:", 0) != 0)
            continue;
        // The kernel writes two Udp: lines, the column names and then the values in the same
        // order. The first is kept as the header.
        if (header.empty()) {
            header = line;
            continue;
        }
        std::istringstream names(header);
        std::istringstream values(line);
        std::string name;
        std::string value;
        *out = UdpFigures{};
        // Both lines begin with the Udp: label, so reading one word from each in turn keeps names
        // and values aligned.
        while (names >> name && values >> value) {
            if (name == "InDatagrams")
                out->inDatagrams = std::strtoull(value.c_str(), nullptr, 10);
            else if (name == "RcvbufErrors")
                out->rcvbufErrors = std::strtoull(value.c_str(), nullptr, 10);
        }
        return true;
    }
    return false;
}

}  // namespace orvel::bench
