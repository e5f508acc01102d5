// SPDX-License-Identifier: MIT
#include "platform/dialog/win32/grow_to_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog/win32/system_error.h"
#include "platform/dialog/win32/wide_text.h"

namespace orvel::dialog::win32 {

namespace {

// A push button centres its text inside its 3-D edge and its focus rectangle.
constexpr int kButtonInset = 4;
// A list line starts a pixel inside its item and keeps one free at its end.
constexpr int kListItemInset = 2;

// The dialog's font on a device context of the dialog.
class DialogFontContext {
public:
    explicit DialogFontContext(HWND dialog) : m_dialog(dialog), m_context(GetDC(dialog))
    {
        auto* font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        m_previous = SelectObject(m_context, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~DialogFontContext()
    {
        SelectObject(m_context, m_previous);
        ReleaseDC(m_dialog, m_context);
    }
    DialogFontContext(const DialogFontContext&) = delete;
    DialogFontContext& operator=(const DialogFontContext&) = delete;

    bool Valid() const
    {
        return m_context != nullptr;
    }

    /// Width of one line as DrawText lays it out, with the ink that a first
    /// or last glyph puts beyond its advance.
    int LineWidth(const std::wstring& line, UINT prefixFormat) const
    {
        if (line.empty())
            return 0;
        RECT box{0, 0, 0, 0};
        DrawTextW(m_context, line.c_str(), static_cast<int>(line.size()), &box,
                  DT_CALCRECT | DT_SINGLELINE | DT_LEFT | prefixFormat);
        ABC first{};
        ABC last{};
        int overhang = 0;
        if (GetCharABCWidthsW(m_context, line.front(), line.front(), &first) != FALSE)
            overhang += std::max(0, -first.abcA);
        if (GetCharABCWidthsW(m_context, line.back(), line.back(), &last) != FALSE)
            overhang += std::max(0, -last.abcC);
        return static_cast<int>(box.right - box.left) + overhang;
    }

    /// Height of text broken into lines at width, as a word-breaking static does.
    int WrappedHeight(const std::wstring& text, int width) const
    {
        RECT box{0, 0, width, 0};
        return DrawTextW(m_context, text.c_str(), static_cast<int>(text.size()), &box,
                         DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_EXPANDTABS);
    }

    /// The widest of texts in this font.
    std::wstring Widest(const std::vector<std::wstring>& texts) const
    {
        std::wstring widest;
        int widestWidth = -1;
        for (const std::wstring& text : texts) {
            const int width = LineWidth(text, DT_NOPREFIX);
            if (width > widestWidth) {
                widest = text;
                widestWidth = width;
            }
        }
        return widest;
    }

private:
    HWND m_dialog;
    HDC m_context;
    HGDIOBJ m_previous = nullptr;
};

std::vector<std::wstring> ByteValues(const wchar_t* format)
{
    std::vector<std::wstring> values;
    for (int value = 0; value < 256; ++value) {
        wchar_t text[8]{};
        swprintf(text, 8, format, value);
        values.emplace_back(text);
    }
    return values;
}

// A template's "%x" and "%d" filled with the widest values of this font.
class WidestValues {
public:
    explicit WidestValues(const DialogFontContext& context)
        : m_hexByte(context.Widest(ByteValues(L"%2x"))), m_octet(context.Widest(ByteValues(L"%d")))
    {
    }

    std::wstring Expand(const std::wstring& pattern) const
    {
        std::wstring text;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == L'%' && i + 1 < pattern.size() && (pattern[i + 1] == L'x' || pattern[i + 1] == L'd')) {
                text += pattern[i + 1] == L'x' ? m_hexByte : m_octet;
                ++i;
            } else {
                text += pattern[i];
            }
        }
        return text;
    }

private:
    std::wstring m_hexByte;
    std::wstring m_octet;
};

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::wstring OwnText(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT RectInDialog(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct Child {
    HWND window;
    const ControlTemplate* control;
};

// The client width a control's texts need; 0 where it needs no more than it has.
int NeededClientWidth(const DialogFontContext& context, const WidestValues& widest, const Child& child,
                      const DialogTemplate& dialogTemplate)
{
    const ControlTemplate& control = *child.control;
    std::vector<std::wstring> texts;
    for (const WidestText& entry : dialogTemplate.widestTexts) {
        if (entry.id == control.id && control.id != ID_STATIC)
            texts.push_back(widest.Expand(WideFromUtf8(entry.text)));
    }
    RECT client{};
    GetClientRect(child.window, &client);
    const std::wstring own = OwnText(child.window);
    const auto style = static_cast<UINT>(GetWindowLongW(child.window, GWL_STYLE));
    switch (control.controlClass) {
    case ControlClass::Static: {
        const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        // A word-breaking label may take more lines where its box is tall enough.
        if (control.id == ID_STATIC && (style & SS_TYPEMASK) == SS_LEFT &&
            context.WrappedHeight(own, client.right) <= client.bottom)
            return 0;
        if (control.id == ID_STATIC)
            texts.push_back(own);
        int width = 0;
        for (const std::wstring& text : texts) {
            for (const std::wstring& line : Lines(text))
                width = std::max(width, context.LineWidth(line, prefix));
        }
        return width;
    }
    case ControlClass::Edit: {
        int width = 0;
        for (const std::wstring& text : texts)
            width = std::max(width, context.LineWidth(text, DT_NOPREFIX));
        if (width == 0)
            return 0;
        const auto margins = static_cast<DWORD>(SendMessageW(child.window, EM_GETMARGINS, 0, 0));
        return width + LOWORD(margins) + HIWORD(margins);
    }
    case ControlClass::ListBox: {
        int width = 0;
        for (const std::wstring& text : texts)
            width = std::max(width, context.LineWidth(text, DT_NOPREFIX));
        return width == 0 ? 0 : width + kListItemInset;
    }
    case ControlClass::Button:
        return own.empty() ? 0 : context.LineWidth(own, 0) + 2 * kButtonInset;
    case ControlClass::Progress:
        return 0;
    }
    return 0;
}

// What a control's frame adds to its client width, the list's vertical
// scroll bar included, which its lines must fit beside.
int FrameWidth(HWND window, ControlClass controlClass)
{
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    int frame = static_cast<int>((outer.right - outer.left) - client.right);
    if (controlClass == ControlClass::ListBox) {
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof(bar);
        const bool shown = GetScrollBarInfo(window, OBJID_VSCROLL, &bar) != FALSE &&
                           (bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
        if (!shown)
            frame += GetSystemMetrics(SM_CXVSCROLL);
    }
    return frame;
}

// How far right a control may reach: up to the first control beside it, or
// its own right edge where one already stands within its box.
LONG RightLimit(HWND dialog, const std::vector<Child>& children, const Child& child, const RECT& rect)
{
    RECT dialogClient{};
    GetClientRect(dialog, &dialogClient);
    LONG limit = dialogClient.right;
    for (const Child& other : children) {
        if (other.window == child.window)
            continue;
        const RECT otherRect = RectInDialog(dialog, other.window);
        const bool beside = otherRect.top < rect.bottom && otherRect.bottom > rect.top;
        if (!beside || otherRect.right <= rect.right)
            continue;
        limit = std::min(limit, std::max(rect.right, otherRect.left));
    }
    return limit;
}

}  // namespace

void GrowControlsToTheirTexts(HWND dialog, const DialogTemplate& dialogTemplate)
{
    const DialogFontContext context(dialog);
    if (!context.Valid()) {
        ReportSystemError("GetDC");
        return;
    }
    const WidestValues widest(context);
    // The children stand in template order, labels (which share one id) included.
    std::vector<Child> children;
    HWND window = GetWindow(dialog, GW_CHILD);
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (window == nullptr)
            break;
        children.push_back({window, &control});
        window = GetWindow(window, GW_HWNDNEXT);
    }
    for (const Child& child : children) {
        const int needed = NeededClientWidth(context, widest, child, dialogTemplate);
        if (needed == 0)
            continue;
        const RECT rect = RectInDialog(dialog, child.window);
        const LONG wanted = rect.left + needed + FrameWidth(child.window, child.control->controlClass);
        if (wanted <= rect.right)
            continue;
        const LONG right = std::min(wanted, RightLimit(dialog, children, child, rect));
        if (right <= rect.right)
            continue;
        if (SetWindowPos(child.window, nullptr, 0, 0, right - rect.left, rect.bottom - rect.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) == FALSE)
            ReportSystemError("SetWindowPos");
    }
}

}  // namespace orvel::dialog::win32
