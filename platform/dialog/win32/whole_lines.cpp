// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/whole_lines.h"

#include <string>

#include "platform/dialog/win32/system_error.h"

namespace orvel::dialog::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 0x4F57;  // ours among a control's subclasses
constexpr int kTipWidth = 600;            // pixels before a tooltip line wraps; its own breaks come first

// The display's font on a context of its own.
class DisplayContext {
public:
    explicit DisplayContext(HWND display, HDC context) : m_context(context)
    {
        auto* font = reinterpret_cast<HFONT>(SendMessageW(display, WM_GETFONT, 0, 0));
        m_previous = SelectObject(m_context, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsW(m_context, &m_metrics);
    }
    ~DisplayContext()
    {
        SelectObject(m_context, m_previous);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    /// The height of the lines that fit whole into height.
    int WholeLinesHeight(int height) const
    {
        const int line = m_metrics.tmHeight;
        return line > 0 ? height / line * line : height;
    }
    /// The height the text takes broken at width, as the static control breaks it.
    int TextHeight(const std::wstring& text, int width) const
    {
        RECT box{0, 0, width, 0};
        return DrawTextW(m_context, text.c_str(), static_cast<int>(text.size()), &box,
                         DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_EXPANDTABS);
    }

private:
    HDC m_context;
    HGDIOBJ m_previous = nullptr;
    TEXTMETRICW m_metrics{};
};

std::wstring TextOf(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The static control paints its text as usual, clipped below the last whole line.
void PaintWholeLines(HWND display)
{
    PAINTSTRUCT paint{};
    HDC context = BeginPaint(display, &paint);
    if (context == nullptr)
        return;
    RECT client{};
    GetClientRect(display, &client);
    // Measured, and the font put back, before anything is painted.
    const int whole = DisplayContext(display, context).WholeLinesHeight(client.bottom);
    auto* brush = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(display), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(display)));
    FillRect(context, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_3DFACE));
    const int saved = SaveDC(context);
    IntersectClipRect(context, 0, 0, client.right, whole);
    DefSubclassProc(display, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(context), PRF_CLIENT);
    RestoreDC(context, saved);
    EndPaint(display, &paint);
}

// The whole text as the tooltip where lines are left out, none where all show.
void UpdateTip(HWND display, HWND tip)
{
    const std::wstring text = TextOf(display);
    RECT client{};
    GetClientRect(display, &client);
    bool cut = false;
    if (HDC context = GetDC(display); context != nullptr) {
        const DisplayContext measure(display, context);
        cut = measure.TextHeight(text, client.right) > measure.WholeLinesHeight(client.bottom);
        ReleaseDC(display, context);
    }
    std::wstring shown = cut ? text : std::wstring();
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = GetParent(display);
    tool.uId = reinterpret_cast<UINT_PTR>(display);
    tool.lpszText = shown.data();
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT CALLBACK WholeLinesProc(HWND display, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                DWORD_PTR tipWindow)
{
    auto* tip = reinterpret_cast<HWND>(tipWindow);
    switch (message) {
    case WM_PAINT:
        if (wParam == 0) {
            PaintWholeLines(display);
            return 0;
        }
        break;
    case WM_SETTEXT: {
        // A static paints a new text at once, outside its paint message and
        // so past the clip above: hidden from drawing meanwhile, it paints the
        // text in its paint message instead.
        DefSubclassProc(display, WM_SETREDRAW, FALSE, 0);
        const LRESULT result = DefSubclassProc(display, message, wParam, lParam);
        DefSubclassProc(display, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(display, nullptr, TRUE);
        UpdateTip(display, tip);
        return result;
    }
    case WM_NCHITTEST:
        // A static is transparent to the mouse; the tooltip needs to see it here.
        return HTCLIENT;
    case WM_NCDESTROY:
        RemoveWindowSubclass(display, &WholeLinesProc, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(display, message, wParam, lParam);
}

}  // namespace

bool ShowWholeLinesOnly(HWND dialog, HWND display)
{
    // The dialog owns the tooltip, which ends with it.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (tip == nullptr) {
        ReportSystemError("CreateWindowExW tooltip");
        return false;
    }
    std::wstring empty;
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(display);
    tool.lpszText = empty.data();
    if (SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) == FALSE) {
        ReportSystemError("TTM_ADDTOOLW");
        DestroyWindow(tip);
        return false;
    }
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    if (SetWindowSubclass(display, &WholeLinesProc, kSubclassId, reinterpret_cast<DWORD_PTR>(tip)) == FALSE) {
        ReportSystemError("SetWindowSubclass");
        DestroyWindow(tip);
        return false;
    }
    UpdateTip(display, tip);
    return true;
}

}  // namespace orvel::dialog::win32
