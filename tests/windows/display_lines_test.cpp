// SPDX-License-Identifier: MIT
// The display of the workstation's own addresses on a machine with one to
// eight networks: what it paints holds whole lines only, none cut through
// at the box's bottom edge, and every address is still there for the operator
// in the display's tooltip and for a screen reader in its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"
#include "platform/sys/win32/wide_text.h"
#include "tests/windows/accessible_text.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using orvel::sys::win32::WideToUtf8;
using orvel::test::RunDialog;
using orvel::test::ServeWindow;

// The display's text as the search builds it, with addresses of the widest digits.
std::wstring AddressesText(int networks)
{
    std::wstring text = L"Обнаружено " + std::to_wstring(networks) + L" сети:\n";
    for (int i = 0; i < networks; ++i)
        text += L"192.168.20" + std::to_wstring(i) + L".200\n";
    return text;
}

int LineHeight(HWND control)
{
    HDC context = GetDC(control);
    HGDIOBJ previous = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return metrics.tmHeight;
}

// The rows of the control's client area as the screen shows them, 0x00RRGGBB,
// once every paint that waits is done. No repaint is forced: a control may
// also paint outside its paint message (a static does on a new text).
std::vector<std::uint32_t> ShownPixels(HWND control, const RECT& client)
{
    ServeWindow(GetParent(control));
    HDC window = GetDC(control);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> shown;
    if (pixels != nullptr) {
        for (int i = 0; i < client.right * client.bottom; ++i)
            shown.push_back(pixels[i] & 0x00FFFFFFu);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, window);
    return shown;
}

// Rows of a band that hold a pixel of another colour than the background.
int InkedRows(const std::vector<std::uint32_t>& pixels, int width, int top, int bottom, std::uint32_t background)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        if (std::any_of(row, row + width, [background](std::uint32_t pixel) { return pixel != background; }))
            ++rows;
    }
    return rows;
}

// The tooltip that holds control as a tool, with the text it has for it.
struct Tip {
    HWND window = nullptr;
    std::wstring text = L"(no tooltip)";
};

Tip TipOf(HWND dialog, HWND control)
{
    struct Search {
        HWND dialog;
        HWND control;
        Tip found;
    } search{dialog, control, {}};
    EnumThreadWindows(
        GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(parameter);
            wchar_t className[64]{};
            GetClassNameW(window, className, 64);
            if (std::wstring(className) != TOOLTIPS_CLASSW)
                return TRUE;
            wchar_t text[1024]{};
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.hwnd = wanted.dialog;
            tool.uId = reinterpret_cast<UINT_PTR>(wanted.control);
            tool.lpszText = text;
            if (SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) == FALSE)
                return TRUE;
            tool.lpszText = text;
            SendMessageW(window, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
            wanted.found = {window, text};
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring AccessibleDescription(HWND control)
{
    return orvel::test::ReadAccessible(control, orvel::test::AccessibleText::Description);
}

TEST(AddressesDisplay, PaintsWholeLinesOnlyAndTellsEveryAddressElsewhere)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend& window, HWND dialog) {
        HWND display = GetDlgItem(dialog, IDC_STATIC_DEBUG);
        ASSERT_NE(display, nullptr);
        RECT onScreen{};
        GetWindowRect(display, &onScreen);
        ASSERT_TRUE(onScreen.left >= 0 && onScreen.top >= 0 && onScreen.right <= GetSystemMetrics(SM_CXSCREEN) &&
                    onScreen.bottom <= GetSystemMetrics(SM_CYSCREEN))
            << "the display lies off the screen, whose pixels cannot be read back";
        RECT client{};
        GetClientRect(display, &client);
        const int line = LineHeight(display);
        ASSERT_GT(line, 0);
        const int wholeLines = client.bottom / line;
        const int wholeHeight = wholeLines * line;
        // One to eight networks: the heading and one line per address, the
        // last of them beyond the box from wholeLines networks on.
        for (int networks = 1; networks <= 8; ++networks) {
            const std::wstring text = AddressesText(networks);
            window.SetText(IDC_STATIC_DEBUG, std::u16string(text.begin(), text.end()));
            const std::vector<std::uint32_t> pixels = ShownPixels(display, client);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(client.right * client.bottom));
            const std::uint32_t background = pixels.back();
            const bool cut = networks + 1 > wholeLines;
            SCOPED_TRACE(std::to_string(networks) + " networks, " + std::to_string(wholeLines) + " whole lines of " +
                         std::to_string(line) + " px in " + std::to_string(client.bottom));
            EXPECT_EQ(InkedRows(pixels, client.right, wholeHeight, client.bottom, background), 0)
                << "ink below the last whole line";
            EXPECT_GT(InkedRows(pixels, client.right, 0, wholeHeight, background), line / 2) << "no text painted";
            EXPECT_EQ(WideToUtf8(TipOf(dialog, display).text), cut ? WideToUtf8(text) : std::string());
            EXPECT_EQ(WideToUtf8(AccessibleDescription(display)), WideToUtf8(text));
        }
    });
}

// The mouse resting on the display brings its tooltip up, as the operator
// would see it. The system shows it after its own delay (half a second): the
// wait has a deadline far beyond it.
TEST(AddressesDisplay, TheMouseOnTheDisplayShowsEveryAddress)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend& window, HWND dialog) {
        HWND display = GetDlgItem(dialog, IDC_STATIC_DEBUG);
        ASSERT_NE(display, nullptr);
        const std::wstring text = AddressesText(5);
        window.SetText(IDC_STATIC_DEBUG, std::u16string(text.begin(), text.end()));
        const Tip tip = TipOf(dialog, display);
        ASSERT_NE(tip.window, nullptr);
        RECT box{};
        GetWindowRect(display, &box);
        const ULONGLONG deadline = GetTickCount64() + 10000;
        bool shown = false;
        // The mouse comes to rest on the display: each move restarts the tooltip's delay.
        for (int step = 0; step < 2; ++step) {
            INPUT move{};
            move.type = INPUT_MOUSE;
            move.mi.dx = MulDiv((box.left + box.right) / 2 + step, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
            move.mi.dy = MulDiv((box.top + box.bottom) / 2, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
            move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            SendInput(1, &move, sizeof(move));
            ServeWindow(dialog);
        }
        while (!shown && GetTickCount64() < deadline) {
            Sleep(20);
            ServeWindow(dialog);
            shown = IsWindowVisible(tip.window) != FALSE;
        }
        POINT at{};
        GetCursorPos(&at);
        EXPECT_TRUE(shown) << "no tooltip over the display; cursor " << at.x << "," << at.y << " box " << box.left
                           << "," << box.top << " under it " << GetDlgCtrlID(WindowFromPoint(at)) << " active "
                           << (GetActiveWindow() == dialog) << " foreground " << (GetForegroundWindow() == dialog);
        TOOLINFOW current{};
        current.cbSize = sizeof(current);
        wchar_t shownText[1024]{};
        current.lpszText = shownText;
        ASSERT_NE(SendMessageW(tip.window, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)), 0);
        EXPECT_EQ(current.uId, reinterpret_cast<UINT_PTR>(display));
    });
}

}  // namespace
