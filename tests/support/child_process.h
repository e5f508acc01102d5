// SPDX-License-Identifier: MIT
// Starting programs inside a network namespace, for the namespace lab.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvel::test {

/// Forks, joins nsFd (-1: stays where the caller is), and runs argv with
/// fd 1 and 2 replaced by outFd when it is >= 0 and no other descriptor.
/// The child gets SIGKILL when the calling thread ends. Its pid, or -1 with
/// the reason in *error.
pid_t StartInNamespace(int nsFd, const std::vector<std::string>& argv, int outFd, std::string* error);

/// Runs argv inside nsFd to its end (at most timeoutMs, then SIGKILL); true
/// when it exits with 0. Its output is returned in *output either way.
bool RunInNamespace(int nsFd, const std::vector<std::string>& argv, int timeoutMs, std::string* output);

/// The write end of a pipe whose reader has gone (close-on-exec), as after
/// `program | head -n 1` once head has ended; -1 on failure.
int ReaderlessPipe();

/// waitpid with a time limit: the exit status (128 + signal when killed), or
/// -1 when the child still runs after timeoutMs.
int WaitChild(pid_t pid, int timeoutMs);

}  // namespace orvel::test
