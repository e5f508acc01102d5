// SPDX-License-Identifier: MIT
// Texts between the seam's UTF-16 and the wide API's wchar_t: the same code
// units on Windows, copied rather than reinterpreted.
#pragma once

#include <string>

#include "platform/dialog/window_backend.h"

namespace orvel::dialog::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API is UTF-16 here");

inline std::wstring ToWide(const Text& text)
{
    return std::wstring(text.begin(), text.end());
}

inline Text FromWide(const wchar_t* text, std::size_t length)
{
    return Text(text, text + length);
}

/// The UTF-8 texts of a template, as the wide API takes them.
std::wstring WideFromUtf8(const char* text);

}  // namespace orvel::dialog::win32
