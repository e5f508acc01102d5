// SPDX-License-Identifier: MIT
#include "platform/sys/standard_streams.h"

#include <windows.h>

#include <iostream>

#include "platform/sys/win32/console_text.h"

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
