// SPDX-License-Identifier: MIT
#include "processor_set.h"

#include <sched.h>

#include <cstdlib>

namespace orvel::bench {

std::vector<int> AllowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return processors;
    // Counting upwards gives the ascending order that SplitProcessors relies on when it hands the
    // lowest numbers to the sender.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            processors.push_back(cpu);
    return processors;
}

bool RunOnlyOn(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : processors) {
        // One number outside the set refuses the whole list before the affinity is touched, so the
        // thread keeps what it had.
        if (cpu < 0 || cpu >= CPU_SETSIZE)
            return false;
        CPU_SET(cpu, &set);
    }
    return !processors.empty() && ::sched_setaffinity(0, sizeof set, &set) == 0;
}

std::string FormatProcessors(const std::vector<int>& processors)
{
    std::string text;
    for (const int cpu : processors)
        text += (text.empty() ? "" : ",") + std::to_string(cpu);
    return text;
}

bool ParseProcessors(const std::string& text, std::vector<int>* processors)
{
    // When parsing fails, items read before the bad one stay in the list: "1,x" returns false with
    // 1 in it.
    processors->clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const long cpu = std::strtol(item.c_str(), &end, 10);
        // strtol saturates on overflow, so a number too long for a long still fails the
        // CPU_SETSIZE test; *end catches a tail such as "3x".
        if (item.empty() || *end != '\0' || item[0] == '-' || item[0] == '+' || cpu >= CPU_SETSIZE)
            return false;
        processors->push_back(static_cast<int>(cpu));
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
    return false;  // empty, or a trailing comma
}

ProcessorSplit SplitProcessors(const std::vector<int>& allowed, int senderCount)
{
    ProcessorSplit split;
    // With a senderCount of 4, eight allowed processors split 4 and 4, while seven stay shared.
    // Testing for less than 1 first keeps a negative count out of the unsigned cast.
    if (senderCount < 1 || allowed.size() < 2 * static_cast<std::size_t>(senderCount)) {
        split.measured = allowed;
        return split;
    }
    const auto cut = allowed.begin() + senderCount;
    split.sender.assign(allowed.begin(), cut);
    split.measured.assign(cut, allowed.end());
    return split;
}

ProcessorSplit KeepApartFromSender(int senderCount)
{
    ProcessorSplit split = SplitProcessors(AllowedProcessors(), senderCount);
    // If the restriction is refused, emptying the sender share reports "no split", so the caller
    // does not pin the sender beside an unrestricted program.
    if (!split.sender.empty() && !RunOnlyOn(split.measured))
        split.sender.clear();
    return split;
}

}  // namespace orvel::bench
