// SPDX-License-Identifier: MIT
// A Windows program gets one command line, which its C runtime splits into
// arguments again (the rules of CommandLineToArgvW); these build that line so
// that every argument arrives exactly as given.
#pragma once

#include <string>
#include <vector>

namespace orvel::sys::win32 {

/// One argument as it must stand in a command line: unchanged when it holds
/// no blank, tab, line break or quote and is not empty; else in quotes, with
/// the backslashes before each quote and at its end doubled.
std::wstring QuoteArgument(const std::wstring& argument);
/// The arguments quoted and joined by single blanks.
std::wstring CommandLine(const std::vector<std::wstring>& arguments);

}  // namespace orvel::sys::win32
