// SPDX-License-Identifier: MIT
#include "platform/sys/standard_streams.h"

#include <windows.h>

#include <iostream>
#include <string>
#include <string_view>

#include "platform/sys/win32/console_text.h"
#include "platform/sys/win32/wide_text.h"

namespace orvel::sys {

namespace {

// The stream for one standard handle: its own on a console, else fallback.
std::ostream& TextStream(DWORD which, std::ostream& fallback)
{
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return fallback;
    // Never destroyed: written to until the process ends.
    auto* buffer = new win32::ConsoleTextBuffer(win32::ConsoleWriter(handle));
    // Not flushed after every insertion as std::cerr is: a line at a time,
    // so that the console draws each line once, whole.
    return *new std::ostream(buffer);
}

}  // namespace

void GuardStandardStreams()
{
    // Nothing to guard on Windows: a write to a pipe without a reader fails
    // with ERROR_NO_DATA instead of raising a signal, and sockets and files
    // are handles that never take the place of a missing standard stream
    // (the log asks GetStdHandle, which then gives none).
}

bool WriteStandardOutput(const char* text, std::size_t length)
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return true;  // a window program started without standard output
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode)) {
        // A console shows UTF-16 whatever its code page.
        std::wstring wide;
        if (!win32::Utf8ToWide(std::string_view(text, length), &wide))
            wide.assign(text, text + length);
        DWORD written = 0;
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
    }
    // A file or a pipe gets the bytes as they are.
    while (length > 0) {
        DWORD written = 0;
        if (::WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr) == FALSE || written == 0)
            return false;
        text += written;
        length -= written;
    }
    return true;
}

std::ostream& Utf8Out()
{
    static std::ostream& stream = TextStream(STD_OUTPUT_HANDLE, std::cout);
    return stream;
}

std::ostream& Utf8Err()
{
    static std::ostream& stream = TextStream(STD_ERROR_HANDLE, std::cerr);
    return stream;
}

}  // namespace orvel::sys
