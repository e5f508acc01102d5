// SPDX-License-Identifier: MIT
// Texts between the seam's UTF-16 and the wide API's wchar_t: the same code
// units on Windows, copied rather than reinterpreted.
#pragma once

#include <string>

#include "platform/dialog/window_backend.h"
#include "platform/sys/win32/wide_text.h"

namespace orvel::dialog::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API is UTF-16 here");

inline std::wstring ToWide(const std::u16string& text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::u16string FromWide(const wchar_t* text, std::size_t length)
{
    return std::u16string(text, text + length);
}

/// The UTF-8 texts of a template, as the wide API takes them; empty for a text
/// that is no UTF-8, which the template's are, so that is a build fault.
inline std::wstring WideFromUtf8(const char* text)
{
    std::wstring wide;
    if (text != nullptr)
        sys::win32::Utf8ToWide(text, &wide);
    return wide;
}

}  // namespace orvel::dialog::win32
