// SPDX-License-Identifier: MIT
// Texts are UTF-8 inside the program and UTF-16 at the wide Windows API.
#pragma once

#include <string>
#include <string_view>

namespace orvel::sys::win32 {

/// UTF-8 to UTF-16; false (out untouched) when text is no valid UTF-8.
bool Utf8ToWide(std::string_view text, std::wstring* out);
/// UTF-8 to UTF-16, each byte that is no UTF-8 as U+FFFD.
std::wstring Utf8ToWideReplacing(std::string_view text);
/// How much of text ends with a whole character: all of it but a sequence
/// cut short at its end, which the next bytes may complete.
std::size_t WholeUtf8Length(std::string_view text);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
/// A text of the system's ANSI code page (what the ANSI API returns) as UTF-8.
std::string AnsiToUtf8(std::string_view text);

}  // namespace orvel::sys::win32
