// SPDX-License-Identifier: MIT
// What a reader gets from a log child that logged "flood 0" ... and then,
// just before its end, "after 0" ... (tests/net/log_child.cpp, the Windows
// spawn_child.exe flood): checked for lines torn, reordered, or missing
// without the count of dropped lines standing in their place.
#pragma once

#include <string>

namespace orvel::test {

/// An empty text when written holds every flood line once, or in its
/// place counted as dropped, in order, at least one of them dropped, and then
/// every after line; otherwise what is wrong.
std::string CheckFloodedLog(const std::string& written, int floodLines, int afterLines);

}  // namespace orvel::test
