// SPDX-License-Identifier: MIT
// The end-to-end test's eyes and hands on Windows: a console program that
// finds a top-level window by its caption and reads or drives it from outside,
// through the Windows API only, as another program on the desktop could.
// One request per line on standard input, one answer line on standard output:
// "ok[ PAYLOAD]" or "error MESSAGE". Texts travel as UTF-8, with line feed,
// tab and backslash written as backslash escapes. Requests:
//   desktop MS               wait up to MS until windows can be made (Wine starts its
//                            desktop with the first program of a fresh server)
//   find MS CAPTION          wait up to MS for the visible window; ok HANDLE
//   count                    child controls of the window
//   text ID                  a control's text
//   lines ID                 a list's lines, separated by \t
//   selection ID             a list's selected index (-1: none)
//   select ID INDEX          selects a list line, as a click would (with LBN_SELCHANGE)
//   progress ID              a progress bar's position
//   focus                    id of the control with the keyboard focus (0: none)
//   click ID                 presses a button (BM_CLICK, posted: commands take seconds)
//   type ID TEXT             focus on an edit, its text selected, then TEXT typed as characters
//   key VK                   a key pressed on the control that has the focus (virtual-key code)
//   boxes                    message boxes the window owns: CAPTION\tTEXT per box, separated by \v
//   answer                   presses OK on the window's message box
//   alive                    1 while the window exists, else 0
//   rect                     the window's frame on the screen: LEFT TOP WIDTH HEIGHT
// A read that the window's thread does not answer within 2 s, or a list that
// changes under the read, is "error busy": ask again.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "tests/windows/wine_desktop.h"

namespace {

constexpr UINT kSendTimeoutMs = 2000;
// The window's thread did not answer in time: a command sequence holds it.
const std::string kBusy = "error busy";
constexpr std::size_t kLineRoom = 1024;  // wide characters of one list line

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string Escaped(const std::wstring& text)
{
    std::string out;
    for (char c : ToUtf8(text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::wstring Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text[i];
        }
    }
    return FromUtf8(out);
}

class Probe {
public:
    std::string Handle(const std::string& line);

private:
    std::string Find(const std::wstring& caption, DWORD waitMs);
    HWND Control(int id) const
    {
        return GetDlgItem(m_window, id);
    }
    bool Send(HWND target, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) const
    {
        return SendMessageTimeoutW(target, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, result) != 0;
    }
    /// False when the window's thread did not answer in time (a command runs).
    bool WindowText(HWND control, std::wstring* text) const;
    std::vector<HWND> MessageBoxes() const;

    HWND m_window = nullptr;
};

bool Probe::WindowText(HWND control, std::wstring* text) const
{
    DWORD_PTR length = 0;
    if (!Send(control, WM_GETTEXTLENGTH, 0, 0, &length))
        return false;
    text->assign(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!Send(control, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text->data()), &copied))
        return false;
    text->resize(copied);
    return true;
}

struct FindRequest {
    const std::wstring* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM request)
{
    auto* find = reinterpret_cast<FindRequest*>(request);
    wchar_t caption[256]{};
    GetWindowTextW(window, caption, 256);
    if (*find->caption != caption)
        return TRUE;
    find->found = window;
    return FALSE;
}

std::string Probe::Find(const std::wstring& caption, DWORD waitMs)
{
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (;;) {
        FindRequest request{&caption, nullptr};
        EnumWindows(&MatchCaption, reinterpret_cast<LPARAM>(&request));
        if (request.found != nullptr && IsWindowVisible(request.found)) {
            m_window = request.found;
            return "ok " + std::to_string(reinterpret_cast<std::uintptr_t>(m_window));
        }
        if (GetTickCount64() >= deadline)
            return "error no visible window with that caption";
        Sleep(100);
    }
}

std::string DesktopAnswer(DWORD waitMs)
{
    const DWORD error = orvel::test::WaitForDesktop(waitMs);
    return error == 0 ? "ok" : "error no desktop: " + std::to_string(error);
}

struct BoxRequest {
    HWND owner;
    std::vector<HWND> boxes;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM request)
{
    auto* find = reinterpret_cast<BoxRequest*>(request);
    wchar_t className[16]{};
    GetClassNameW(window, className, 16);
    if (window != find->owner && GetWindow(window, GW_OWNER) == find->owner && std::wstring(className) == L"#32770" &&
        IsWindowVisible(window))
        find->boxes.push_back(window);
    return TRUE;
}

std::vector<HWND> Probe::MessageBoxes() const
{
    BoxRequest request{m_window, {}};
    EnumWindows(&MatchBox, reinterpret_cast<LPARAM>(&request));
    return request.boxes;
}

// A message box's text is its one static control that shows text (the icon is a static too).
std::wstring BoxText(HWND box)
{
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16]{};
        GetClassNameW(child, className, 16);
        if (std::wstring(className) != L"Static")
            continue;
        wchar_t part[1024]{};
        GetWindowTextW(child, part, 1024);
        if (part[0] != L'\0')
            text = part;
    }
    return text;
}

std::string Probe::Handle(const std::string& line)
{
    std::istringstream in(line);
    std::string request;
    in >> request;
    if (request == "desktop") {
        std::string wait;
        in >> wait;
        return DesktopAnswer(static_cast<DWORD>(std::strtoul(wait.c_str(), nullptr, 10)));
    }
    if (request == "find") {
        std::string wait, caption;
        in >> wait;
        std::getline(in >> std::ws, caption);
        return Find(Unescaped(caption), static_cast<DWORD>(std::strtoul(wait.c_str(), nullptr, 10)));
    }
    if (m_window == nullptr)
        return "error no window: find it first";
    if (request == "alive")
        return std::string("ok ") + (IsWindow(m_window) ? "1" : "0");
    if (!IsWindow(m_window))
        return "error the window is gone";
    if (request == "rect") {
        RECT frame{};
        if (GetWindowRect(m_window, &frame) == FALSE)
            return "error GetWindowRect " + std::to_string(GetLastError());
        return "ok " + std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
               std::to_string(frame.right - frame.left) + " " + std::to_string(frame.bottom - frame.top);
    }
    int id = 0;
    if (request == "count") {
        int count = 0;
        for (HWND child = GetWindow(m_window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            ++count;
        return "ok " + std::to_string(count);
    }
    if (request == "focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(GetWindowThreadProcessId(m_window, nullptr), &info) == FALSE)
            return "error GetGUIThreadInfo " + std::to_string(GetLastError());
        return "ok " + std::to_string(info.hwndFocus != nullptr && GetParent(info.hwndFocus) == m_window
                                          ? GetDlgCtrlID(info.hwndFocus)
                                          : 0);
    }
    if (request == "boxes") {
        std::string out = "ok ";
        bool first = true;
        for (HWND box : MessageBoxes()) {
            wchar_t caption[256]{};
            GetWindowTextW(box, caption, 256);
            out += (first ? "" : "\v") + Escaped(caption) + "\t" + Escaped(BoxText(box));
            first = false;
        }
        return out;
    }
    if (request == "answer") {
        const std::vector<HWND> boxes = MessageBoxes();
        if (boxes.empty())
            return "error no message box";
        HWND ok = GetDlgItem(boxes.front(), IDOK);
        if (ok == nullptr || PostMessageW(ok, BM_CLICK, 0, 0) == FALSE)
            return "error no OK button";
        return "ok";
    }
    if (request == "key") {
        std::string vk;
        in >> vk;
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(GetWindowThreadProcessId(m_window, nullptr), &info);
        HWND target = info.hwndFocus != nullptr ? info.hwndFocus : m_window;
        const auto code = static_cast<WPARAM>(std::strtoul(vk.c_str(), nullptr, 0));
        PostMessageW(target, WM_KEYDOWN, code, 1);
        PostMessageW(target, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
        return "ok";
    }
    in >> id;
    HWND control = Control(id);
    if (control == nullptr)
        return "error no control " + std::to_string(id);
    DWORD_PTR result = 0;
    if (request == "text") {
        std::wstring text;
        return WindowText(control, &text) ? "ok " + Escaped(text) : kBusy;
    }
    if (request == "lines") {
        if (!Send(control, LB_GETCOUNT, 0, 0, &result))
            return kBusy;
        std::string out = "ok ";
        for (DWORD_PTR i = 0; i < result; ++i) {
            // Room for any line: the list may change between two requests (a search empties it).
            wchar_t text[kLineRoom]{};
            DWORD_PTR copied = 0;
            if (!Send(control, LB_GETTEXTLEN, i, 0, &copied) || static_cast<LRESULT>(copied) == LB_ERR ||
                copied >= kLineRoom)
                return kBusy;
            if (!Send(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), &copied) ||
                static_cast<LRESULT>(copied) == LB_ERR || copied >= kLineRoom)
                return kBusy;
            out += (i == 0 ? "" : "\t") + Escaped(std::wstring(text, copied));
        }
        return out;
    }
    if (request == "selection") {
        if (!Send(control, LB_GETCURSEL, 0, 0, &result))
            return kBusy;
        return "ok " + std::to_string(static_cast<int>(static_cast<LRESULT>(result)));
    }
    if (request == "select") {
        int index = 0;
        in >> index;
        if (!Send(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0, &result) ||
            static_cast<LRESULT>(result) == LB_ERR)
            return "error LB_SETCURSEL";
        // What a click adds: the focus and the window's selection-change notification.
        PostMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        return "ok";
    }
    if (request == "progress") {
        if (!Send(control, PBM_GETPOS, 0, 0, &result))
            return kBusy;
        return "ok " + std::to_string(static_cast<int>(result));
    }
    if (request == "click")
        return PostMessageW(control, BM_CLICK, 0, 0) != FALSE ? "ok" : "error BM_CLICK";
    if (request == "type") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        PostMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        PostMessageW(control, EM_SETSEL, 0, -1);
        for (wchar_t c : Unescaped(rest))
            PostMessageW(control, WM_CHAR, c, 1);
        return "ok";
    }
    return "error unknown request " + request;
}

}  // namespace

int main()
{
    Probe probe;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), stdin) != nullptr) {
        line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.empty())
            continue;
        if (line == "quit")
            break;
        const std::string answer = probe.Handle(line);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
