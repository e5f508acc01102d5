// SPDX-License-Identifier: MIT
#include "platform/sys/win32/wide_text.h"

#include <windows.h>

namespace orvel::sys::win32 {

namespace {

// Converts between byte texts and UTF-16 in two calls, one to measure and one to fill. Utf8ToWide
// and AnsiToUtf8 share ToWide and differ in code page and strictness; AnsiToUtf8 goes through
// UTF-16 and on to WideToUtf8.
std::wstring ToWide(UINT codePage, DWORD flags, std::string_view text, bool* ok)
{
    *ok = true;
    // The API treats a length of zero as an error, so an empty text is answered here as a success.
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        *ok = false;
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed);
    return wide;
}

}  // namespace

bool Utf8ToWide(std::string_view text, std::wstring* out)
{
    bool ok = false;
    // The flag makes malformed UTF-8 fail the measuring call instead of being replaced.
    std::wstring wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, &ok);
    if (ok)
        *out = std::move(wide);
    return ok;
}

std::wstring Utf8ToWideReplacing(std::string_view text)
{
    bool ok = false;
    return ToWide(CP_UTF8, 0, text, &ok);
}

std::size_t WholeUtf8Length(std::string_view text)
{
    // The last lead byte among the last four, and how long its sequence is.
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back && byte < 0xF8 ? size - back : size;
    }
    return size;
}

std::string WideToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::string AnsiToUtf8(std::string_view text)
{
    bool ok = false;
    // ok is not looked at: a failed conversion leaves an empty wide text, which becomes an empty
    // result.
    return WideToUtf8(ToWide(CP_ACP, 0, text, &ok));
}

}  // namespace orvel::sys::win32
