// SPDX-License-Identifier: MIT
#include "platform/sys/win32/console_text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sys/win32/wide_text.h"

namespace orvel::sys::win32 {

ConsoleTextBuffer::ConsoleTextBuffer(std::function<bool(std::wstring_view)> write) : m_write(std::move(write)) {}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    m_pending.push_back(traits_type::to_char_type(c));
    if (c == '\n' && !WriteWhole())
        return traits_type::eof();
    return c;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count)
{
    m_pending.append(text, static_cast<std::size_t>(count));
    if (std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr && !WriteWhole())
        return 0;
    return count;
}

int ConsoleTextBuffer::sync()
{
    return WriteWhole() ? 0 : -1;
}

bool ConsoleTextBuffer::WriteWhole()
{
    const std::size_t whole = WholeUtf8Length(m_pending);
    if (whole == 0)
        return true;
    const std::wstring wide = Utf8ToWideReplacing(std::string_view(m_pending).substr(0, whole));
    m_pending.erase(0, whole);
    return m_write(wide);
}

std::function<bool(std::wstring_view)> ConsoleWriter(void* console)
{
    return [console](std::wstring_view text) {
        while (!text.empty()) {
            DWORD written = 0;
            std::size_t count = std::min<std::size_t>(text.size(), 16384);
            if (count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
                --count;  // a pair's halves go together
            if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(count), &written, nullptr) || written == 0)
                return false;
            text.remove_prefix(written);
        }
        return true;
    };
}

}  // namespace orvel::sys::win32
