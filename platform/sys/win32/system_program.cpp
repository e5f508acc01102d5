// SPDX-License-Identifier: MIT
#include "platform/sys/win32/system_program.h"

#include <windows.h>

namespace orvel::sys::win32 {

namespace {

// Turns a program name into the path to start. ProgramPath lets full paths through, refuses other
// names that contain a separator or colon, and places bare names in the system directory.
bool IsFullPath(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    return drive || unc;
}

}  // namespace

std::wstring ProgramPath(const std::wstring& argv0, unsigned long* error)
{
    if (IsFullPath(argv0))
        return argv0;
    // The colon also catches drive-relative names such as C:arp.exe, which IsFullPath does not
    // accept.
    if (argv0.empty() || argv0.find_first_of(L"\\/:") != std::wstring::npos) {
        *error = ERROR_BAD_PATHNAME;
        return {};
    }
    wchar_t directory[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
    // With too small a buffer the call returns the size it needs, so a length of MAX_PATH or more
    // means no usable path was written.
    if (length == 0 || length >= MAX_PATH) {
        *error = length == 0 ? ::GetLastError() : ERROR_BUFFER_OVERFLOW;
        return {};
    }
    std::wstring path(directory, length);
    if (path.back() != L'\\')
        path += L'\\';
    path += argv0;
    if (argv0.find(L'.') == std::wstring::npos)
        path += L".exe";
    return path;
}

}  // namespace orvel::sys::win32
