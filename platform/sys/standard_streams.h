// SPDX-License-Identifier: MIT
// What every program of ours does first: its standard output may be a pipe
// whose reader has gone (`orvelctl discover | head -n 1`, a log viewer that
// was closed) or no descriptor at all (`>&-`). Either must cost lines of
// output, never the process nor a socket that happens to get descriptor 1.
#pragma once

#include <cstddef>
#include <ostream>

namespace orvel::sys {

/// Ignores SIGPIPE, so a write to a reader-less pipe fails with EPIPE instead
/// of ending the process, and opens /dev/null on whichever of descriptors 0,
/// 1 and 2 is closed. Call it at the start of main, before any thread exists.
void GuardStandardStreams();

/// Writes all of text to standard output, waiting for the reader as long as
/// it takes; false when the output refuses it. Nothing, and true, where the
/// process has no standard output (a Windows window program started so).
bool WriteStandardOutput(const char* text, std::size_t length);

/// Standard output and standard error for UTF-8 text. Where one is a Windows
/// console, it is written through the console's wide-character output, a
/// line at a time, so that every letter shows whatever the console's code
/// page; anywhere else (a file, a pipe, every POSIX stream) they are
/// std::cout and std::cerr, the bytes as they are.
std::ostream& Utf8Out();
std::ostream& Utf8Err();

}  // namespace orvel::sys
