// SPDX-License-Identifier: MIT
// A log child's part and its reader's check: the child logs "flood 0" ...
// through Sys::Log, and just before its end "after 0" ... (tests/net/
// log_child.cpp, the Windows spawn_child.exe flood); what the reader got is
// checked for lines torn, reordered, or missing without the count of dropped
// lines standing in their place.
#pragma once

#include <string>

namespace orvel::test {

inline constexpr int kAfterLines = 1000;  // fewer bytes than the log's backlog: none dropped

/// The child's run: floodLines numbered lines from a thread of their own,
/// then posted() (true when told); once awaitGo() returns true, waits for the
/// log to be written and logs the after lines. The child's exit code.
int FloodTheLog(int floodLines, bool (*posted)(), bool (*awaitGo)());

/// An empty text when written holds every flood line once, or in its
/// place counted as dropped, in order, at least one of them dropped, and then
/// every after line; otherwise what is wrong.
std::string CheckFloodedLog(const std::string& written, int floodLines);

}  // namespace orvel::test
