// SPDX-License-Identifier: MIT
// Keeping the line-rate sender off the processors of the program it measures.
// On a real network the answers come from other machines; here the sender's
// threads share the machine, and one that shares a processor with a receive
// thread takes it away for whole time slices, which no switch ever does.
#pragma once

#include <string>
#include <vector>

namespace orvel::bench {

/// orvel_linerate's sending threads unless --threads says otherwise: the
/// processors a benchmark leaves it.
inline constexpr int kSenderThreads = 4;

/// Processors this thread may run on, in ascending order (empty on error).
std::vector<int> AllowedProcessors();
/// Restricts this thread, and the threads and processes it starts from now
/// on, to the processors given; false when the system refuses.
bool RunOnlyOn(const std::vector<int>& processors);

/// "0,1,2" and back; Parse is false for anything but such a list.
std::string FormatProcessors(const std::vector<int>& processors);
bool ParseProcessors(const std::string& text, std::vector<int>* processors);

struct ProcessorSplit {
    std::vector<int> sender;    // empty: no split, everything shares
    std::vector<int> measured;  // the rest, for the program measured
};
/// The first senderCount of the allowed processors for the sender and the
/// rest for the measured program, when at least twice senderCount are
/// allowed; otherwise no split.
ProcessorSplit SplitProcessors(const std::vector<int>& allowed, int senderCount);
/// Splits this thread's allowed processors so and keeps it, with the threads
/// and processes it starts from now on, to the measured share; call it before
/// any thread exists. The sender share is empty when nothing was split.
ProcessorSplit KeepApartFromSender(int senderCount);

}  // namespace orvel::bench
