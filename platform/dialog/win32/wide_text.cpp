// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/wide_text.h"

#include <cstring>

#include "platform/dialog/win32/windows_api.h"

namespace orvel::dialog::win32 {

std::wstring WideFromUtf8(const char* text)
{
    if (text == nullptr || *text == '\0')
        return {};
    const int bytes = static_cast<int>(std::strlen(text));
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
    if (length <= 0)
        return {};  // not UTF-8: the template's texts are, so this is a build fault
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, wide.data(), length) != length)
        return {};
    return wide;
}

}  // namespace orvel::dialog::win32
