// SPDX-License-Identifier: MIT
// UTF-8 text onto a Windows console: through its wide-character output, so
// that it reads alike whatever the console's code page, where the bytes
// themselves would be read in that code page.
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace orvel::sys::win32 {

class ConsoleTextBuffer final : public std::streambuf {
public:
    /// write takes the text of whole characters and returns false when it
    /// could not be shown; it is called at each line's end and each flush.
    explicit ConsoleTextBuffer(std::function<bool(std::wstring_view)> write);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Hands on what is whole; a character cut short waits for its other bytes.
    bool WriteWhole();

    std::function<bool(std::wstring_view)> m_write;
    std::string m_pending;
};

/// The console handle's own writer for ConsoleTextBuffer (WriteConsoleW).
std::function<bool(std::wstring_view)> ConsoleWriter(void* console);

}  // namespace orvel::sys::win32
