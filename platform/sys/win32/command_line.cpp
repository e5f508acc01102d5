// SPDX-License-Identifier: MIT
#include "platform/sys/win32/command_line.h"

namespace orvel::sys::win32 {

// Rebuilds a line that splits back into the given arguments. CommandLine runs each one through
// QuoteArgument, which counts backslashes and writes them out only once it sees what follows.
std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    // Length of the pending run: a\"b has one backslash before the quote, so 2 * 1 + 1 = 3 are
    // written.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so a trailing run must be doubled or it would escape that
    // quote.
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring CommandLine(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        // Even an empty argument yields two quotes, so an empty line means the first argument.
        if (!line.empty())
            line += L' ';
        line += QuoteArgument(argument);
    }
    return line;
}

}  // namespace orvel::sys::win32
