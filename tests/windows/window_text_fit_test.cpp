// SPDX-License-Identifier: MIT
// The window on the Windows API, measured in the font the system gives it:
// the widest text every control of template 102 can show fits the control
// whole, on one line where it is one value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/win32/windows_api.h"
#include "platform/dialog/window_backend.h"
#include "platform/sys/win32/wide_text.h"
#include "tests/windows/running_dialog.h"
#include "ui/dialog_template_102.h"
#include "ui/resource_ids.h"

namespace {

using orvel::sys::win32::WideToUtf8;
using orvel::test::RunDialog;

// A control's device context with the control's own font selected.
class ControlContext {
public:
    // The base list follows the declaration order of the fields, so the control is stored before
    // its context is fetched. The context taken here is held until the destructor gives it back.
    explicit ControlContext(HWND control) : m_control(control), m_context(GetDC(control))
    {
        // WM_GETFONT answers null for a control that was never given a font and so draws in the
        // system font. The stock font stands in then, so the measurements still match what the
        // control draws with.
        auto* font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        m_previous = SelectObject(m_context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        GetTextMetricsW(m_context, &m_metrics);
    }
    ~ControlContext()
    {
        // The context gets its former font back before it is released. The control's font is only
        // borrowed and must not be deleted here.
        SelectObject(m_context, m_previous);
        ReleaseDC(m_control, m_context);
    }
    // A copy would restore the font and release the same context a second time.
    ControlContext(const ControlContext&) = delete;
    ControlContext& operator=(const ControlContext&) = delete;

    HDC Get() const
    {
        return m_context;
    }
    // Ascent plus descent without external leading, which is also the step DrawText takes from
    // line to line. DrawnInk relies on that when it turns a height into a line count.
    int LineHeight() const
    {
        return m_metrics.tmHeight;
    }
    // The advance width of the text on one line, in pixels under the default mapping mode. It
    // serves to compare texts with each other; whether one fits is decided by its drawn ink, which
    // can differ from the advance.
    int Width(const std::wstring& text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(m_context, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND m_control;
    HDC m_context;
    HGDIOBJ m_previous = nullptr;
    TEXTMETRICW m_metrics{};
};

// A static control's DrawText format for its style, as the control lays its text out.
UINT StaticFormat(HWND control)
{
    // The low bits of a static style hold one type number rather than separate flags, so they are
    // masked out and compared as a value.
    const auto style = static_cast<UINT>(GetWindowLongW(control, GWL_STYLE));
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT:
        // SS_LEFT wraps at word ends, while SS_LEFTNOWORDWRAP breaks only at line breaks in the
        // text itself. The difference decides how many lines DrawnInk counts.
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT;
        break;
    default:
        ADD_FAILURE() << "static style " << (style & SS_TYPEMASK) << " is not measured here";
    }
    // Without SS_NOPREFIX an ampersand is not drawn but underlines the character after it, so the
    // flag changes the ink and has to be carried over.
    if ((style & SS_NOPREFIX) != 0)
        format |= DT_NOPREFIX;
    if ((style & SS_EDITCONTROL) != 0)
        format |= DT_EDITCONTROL;
    return format;
}

// Where a text's ink falls when drawn unclipped into box (control pixels), and
// how many lines the layout takes. A text is whole when its ink stays inside
// what the control shows. Ink is a pixel the glyphs cover by a quarter or more:
// the fainter fringe that smoothing adds around a stroke is not part of a
// letter's shape (a last "0" of the MAC display leaves one column at 9%).
struct Ink {
    RECT bounds{};  // empty when nothing was drawn
    int lines = 0;
};

// Draws the text black on white into a bitmap larger than the box, then scans the pixels for the
// outermost ones dark enough to count. Measuring real pixels also catches overhanging strokes that
// text extents leave out.
Ink DrawnInk(HWND control, const std::wstring& text, UINT format, const RECT& box)
{
    // The box is shifted right and down by this much inside the bitmap, so ink left of or above it
    // still lands on a pixel. The scan subtracts it again, which makes such ink show up with
    // negative coordinates.
    constexpr int kMargin = 16;  // room for ink outside the box on every side
    constexpr std::uint32_t kInkCoverage = 0x40;
    const ControlContext context(control);
    // Beyond the box there is room for the margins and eight line heights, so text that is too
    // long leaves visible ink outside instead of ending at the bitmap's edge. A box 100 wide with
    // 16-pixel lines gives 100 + 64 + 128 = 292.
    const int width = box.right + 4 * kMargin + 8 * context.LineHeight();
    const int height = box.bottom + 4 * kMargin + 8 * context.LineHeight();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows need no padding, so the pixel at x, y is simply element y *
    // width + x.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(context.Get());
    Ink ink;
    if (bitmap == nullptr || memory == nullptr || bits == nullptr) {
        ADD_FAILURE() << "no bitmap to draw into";
        return ink;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // A white ground and black text let the scan read coverage as the distance from 0xFF.
    std::fill(pixels, pixels + width * height, 0x00FFFFFFu);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    RECT drawn{box.left + kMargin, box.top + kMargin, box.right + kMargin, box.bottom + kMargin};
    // DT_NOCLIP lets the text run out of its box, which is just what the scan looks for. Clipped
    // drawing would make any text seem to fit.
    const int textHeight = DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &drawn, format | DT_NOCLIP);
    // GDI may hold drawing calls back in a batch. They must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    // Two lines of 16 pixels return a height of 32, and 32 / 16 is 2. The zero check guards the
    // division should the font metrics be unavailable.
    ink.lines = context.LineHeight() > 0 ? textHeight / context.LineHeight() : 0;
    // The bounds start inside out, left and top at the far edges and right and bottom at 0, so the
    // first ink pixel sets all four sides.
    ink.bounds = {width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One colour channel is enough for grey text. A value of 0xBF is 0x40 away from white
            // and counts as ink; 0xC0 is 0x3F away and is skipped.
            if (0xFFu - (pixels[y * width + x] & 0xFFu) < kInkCoverage)
                continue;
            ink.bounds.left = std::min<LONG>(ink.bounds.left, x - kMargin);
            ink.bounds.top = std::min<LONG>(ink.bounds.top, y - kMargin);
            // The right and bottom edges are exclusive, as usual for a RECT, hence the added 1: a
            // single ink pixel in column 5 of the box spans 5 to 6.
            ink.bounds.right = std::max<LONG>(ink.bounds.right, x + 1 - kMargin);
            ink.bounds.bottom = std::max<LONG>(ink.bounds.bottom, y + 1 - kMargin);
        }
    }
    // No pixel counted leaves right at 0 and left at the bitmap's width, which is turned into an
    // empty rectangle here.
    if (ink.bounds.right <= ink.bounds.left)
        ink.bounds = {};
    // The old objects go back first, since a bitmap still selected into a context cannot be
    // deleted. The font stays alive because it belongs to the control, and the pixel memory goes
    // with the bitmap.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return ink;
}

// The text's ink lies inside visible (control pixels); maxLines 0: any number.
void ExpectInkInside(HWND control, const std::wstring& text, UINT format, const RECT& box, const RECT& visible,
                     int maxLines, const char* what)
{
    // The text is laid out in box, but its ink is judged against visible. The two differ for list
    // lines, which start one pixel in yet may touch the item's very edge.
    const Ink ink = DrawnInk(control, text, format, box);
    const int id = GetDlgCtrlID(control);
    // These checks do not stop the test, so one run reports every text that does not fit, together
    // with the pixels it needs and those it has.
    EXPECT_TRUE(ink.bounds.left >= visible.left && ink.bounds.top >= visible.top && ink.bounds.right <= visible.right &&
                ink.bounds.bottom <= visible.bottom)
        << what << " " << id << ": \"" << WideToUtf8(text) << "\" has ink in " << ink.bounds.left << ".."
        << ink.bounds.right << " x " << ink.bounds.top << ".." << ink.bounds.bottom << ", the control shows "
        << visible.left << ".." << visible.right << " x " << visible.top << ".." << visible.bottom;
    if (maxLines > 0) {
        EXPECT_LE(ink.lines, maxLines) << what << " " << id << " breaks \"" << WideToUtf8(text) << '"';
    }
}

RECT ClientRect(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    return client;
}

std::wstring OwnText(HWND control)
{
    // Room for 255 characters and the terminator; a longer text is cut. The result only goes into
    // messages, never into a measurement.
    wchar_t text[256]{};
    GetWindowTextW(control, text, 256);
    return text;
}

std::wstring Wide(const std::u16string& text)
{
    // Copies unit by unit. wchar_t has 16 bits on Windows, so surrogate pairs come through
    // unchanged.
    return std::wstring(text.begin(), text.end());
}

std::wstring Wide(const char16_t* text)
{
    return Wide(std::u16string(text));
}

// The widest of a set of texts in a control's font.
std::wstring Widest(HWND control, const std::vector<std::wstring>& texts)
{
    // One context serves the whole search, so all candidates are measured in the same font. The
    // comparison is strict: of equally wide texts the first stays, and an empty set gives an empty
    // string.
    const ControlContext context(control);
    std::wstring widest;
    for (const std::wstring& text : texts) {
        if (context.Width(text) > context.Width(widest))
            widest = text;
    }
    return widest;
}

std::vector<std::wstring> AllBytesHex()
{
    std::vector<std::wstring> texts;
    for (int value = 0; value < 256; ++value) {
        // At most two digits and the terminator are written. Values below 16 are padded with a
        // space, so 5 becomes " 5", and such padded texts take part in the search for the widest.
        wchar_t text[4];
        swprintf(text, 4, L"%2x", value);
        texts.emplace_back(text);
    }
    return texts;
}

// Every value is tried because the widest number depends on the digit widths of the font and need
// not be 255.
std::vector<std::wstring> AllOctets()
{
    std::vector<std::wstring> texts;
    for (int value = 0; value < 256; ++value)
        texts.push_back(std::to_wstring(value));
    return texts;
}

std::wstring Joined(const std::wstring& part, int count, const std::wstring& separator)
{
    // The first part stands outside the loop, so six parts get five separators. A count below 1
    // still yields one part.
    std::wstring joined = part;
    for (int i = 1; i < count; ++i)
        joined += separator + part;
    return joined;
}

// The widest texts of the running window, built in its own font.
struct WidestTexts {
    std::wstring macPair;  // "%2x"
    std::wstring octet;    // "%d", 0..255
    std::wstring mac;      // the MAC display's "%2x : %2x : ..."
    std::wstring address;  // dotted quad
};

// Each part is searched for on its own and then repeated, which avoids trying all combinations of
// four or six bytes. All of it is measured in the font of the MAC display, and the tests use the
// results for the other controls too.
WidestTexts WidestIn(HWND dialog)
{
    WidestTexts widest;
    HWND display = GetDlgItem(dialog, IDC_STATIC_MAC);
    widest.macPair = Widest(display, AllBytesHex());
    widest.octet = Widest(display, AllOctets());
    widest.mac = Joined(widest.macPair, 6, L" : ");
    widest.address = Joined(widest.octet, 4, L".");
    return widest;
}

constexpr const char16_t* kInfoStart = u"Выполните поиск устройств нажав на кнопку 'Поиск устройств'. \nДалее выберете "
                                       u"устройство и подключитесь к нему нажав кнопку 'Выбрать'";
constexpr const char16_t* kInfoSettings =
    u"В режиме настройки вы можете просмотреть и изменить все отображаемые параметры устройства. Для этого "
    u"выполните редактирование и нажмите кнопку 'Установить' соответствующего элемента.\nДля перехода в "
    u"операционный режим нажмите кнопку 'Переключить'";
constexpr const char16_t* kInfoApp = u"В режиме приложения параметры недоступны для просмотра и редактирования. "
                                     u"Для перехода в режим настройки нажмите кнопку 'Переключить'";

void ExpectStaticFits(HWND control, const std::wstring& text, bool oneLine)
{
    // A fatal assertion in a helper only leaves the helper. The calling test goes on with its next
    // control.
    ASSERT_NE(control, nullptr);
    const RECT client = ClientRect(control);
    // A static control lays its text out over its whole client area, so the same rectangle serves
    // as box and as limit. A limit of 0 lines allows any number, and then only the control's
    // height bounds them.
    ExpectInkInside(control, text, StaticFormat(control), client, client, oneLine ? 1 : 0, "static");
}

void ExpectStaticFits(HWND dialog, int id, const std::wstring& text, bool oneLine)
{
    ExpectStaticFits(GetDlgItem(dialog, id), text, oneLine);
}

// A single-line edit draws its text between its margins.
void ExpectEditFits(HWND dialog, int id, const std::wstring& text)
{
    HWND edit = GetDlgItem(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    // The answer packs the left margin into the low word and the right one into the high word.
    // With margins of 3 and 2 in a client area 40 wide, the text has columns 3 to 38.
    const auto margins = static_cast<DWORD>(SendMessageW(edit, EM_GETMARGINS, 0, 0));
    const RECT client = ClientRect(edit);
    const RECT box{LOWORD(margins), 0, client.right - HIWORD(margins), client.bottom};
    ExpectInkInside(edit, text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, box, box, 1, "edit");
}

// A push button centres its text inside its 3-D edge and its focus rectangle.
constexpr int kButtonInset = 3;

void ExpectButtonFits(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    wchar_t text[64]{};
    GetWindowTextW(button, text, 64);
    RECT box = ClientRect(button);
    // Negative amounts shrink the box on all four sides: 50 by 20 pixels becomes 3..47 by 3..17.
    InflateRect(&box, -kButtonInset, -kButtonInset);
    // The prefix handling stays on here, unlike for edits and list lines, so an ampersand in a
    // caption counts as the mark of an access key and not as a letter.
    ExpectInkInside(button, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, box, box, 1, "button");
}

// A list line starts one pixel inside its item, which spans the list's client width.
constexpr int kListItemInset = 1;

void ExpectListLinesFit(HWND dialog, const std::vector<std::wstring>& lines, const char* what)
{
    HWND list = GetDlgItem(dialog, IDC_LIST_DEVICES);
    // The client area leaves out a visible scroll bar. It is read anew on each call, so the same
    // lines can be checked against the narrower list once the bar has come up.
    const RECT client = ClientRect(list);
    const auto itemHeight = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const RECT item{0, 0, client.right, itemHeight};
    const RECT box{kListItemInset, 0, client.right, itemHeight};
    for (const std::wstring& line : lines)
        ExpectInkInside(list, line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, box, item, 1, what);
}

// A bar can exist while hidden, so the state of the bar as a whole, in the first element, is
// looked at too. A failed query counts as no visible bar. The structure's size must be set before
// the call.
bool HasVisibleVerticalScrollBar(HWND control)
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    return GetScrollBarInfo(control, OBJID_VSCROLL, &info) != FALSE &&
           (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

TEST(WindowTextFit, ValueDisplaysHoldTheirWidestValueOnOneLine)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        const WidestTexts widest = WidestIn(dialog);
        ExpectStaticFits(dialog, IDC_STATIC_MAC, widest.mac, true);
        // A realistic address besides the built one, with digits and letters mixed.
        ExpectStaticFits(dialog, IDC_STATIC_MAC, L"70 : b3 : d5 : 12 : 34 : 56", true);
        for (int id : {IDC_STATIC_IP, IDC_STATIC_MASK, IDC_STATIC_GATEWAY}) {
            ExpectStaticFits(dialog, id, widest.address, true);
            ExpectStaticFits(dialog, id, L"--", true);
        }
        for (const char16_t* mode : {u"Отключен", u"Настройка", u"Приложение"})
            ExpectStaticFits(dialog, IDC_STATIC_MODE, Wide(mode), true);
        for (const char16_t* speed : {u"1000", u"800", u"500", u"250", u"100", u"Неизвестная", u"--"})
            ExpectStaticFits(dialog, IDC_STATIC_CAN, Wide(speed), true);
    });
}

TEST(WindowTextFit, TextDisplaysHoldTheirLongestTexts)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        const WidestTexts widest = WidestIn(dialog);
        const std::wstring searched =
            L"\nПоиск выполнен по следующим адресам: " + widest.address + L";  " + widest.address + L".";
        for (const char16_t* info : {kInfoStart, kInfoSettings, kInfoApp})
            ExpectStaticFits(dialog, IDC_STATIC_INFO, Wide(info), false);
        // The longest text of this display: the start text with the search result below it. It may
        // wrap freely, so what is tested is that all its lines fit the height.
        ExpectStaticFits(dialog, IDC_STATIC_INFO, Wide(kInfoStart) + searched, false);
        // The lab's two networks: a heading and one line per address.
        ExpectStaticFits(dialog, IDC_STATIC_DEBUG,
                         L"Обнаружено 2 сети:\n" + widest.address + L"\n" + widest.address + L"\n", false);
    });
}

TEST(WindowTextFit, EditsHoldTheLongestValueTheirLimitLets)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        const WidestTexts widest = WidestIn(dialog);
        for (int id : IDC_EDIT_MAC)
            ExpectEditFits(dialog, id, widest.macPair);
        // The rows are arrays of control ids that decay to pointers in this list and lose their
        // length, so the four octets of an address are counted by hand.
        for (const int* row : {IDC_EDIT_IP, IDC_EDIT_MASK, IDC_EDIT_GATEWAY}) {
            for (int i = 0; i < 4; ++i)
                ExpectEditFits(dialog, row[i], widest.octet);
        }
        for (const char16_t* speed : {u"1000", u"800", u"500", u"250", u"100", u"--"})
            ExpectEditFits(dialog, IDC_EDIT_CAN, Wide(speed));
    });
}

TEST(WindowTextFit, LabelsAndButtonsAreWhole)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        int labels = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            // Labels share the id that means "none", which can read back as 0xFFFF or as -1, so
            // both are accepted. Controls with an id of their own are left to the other tests.
            if (GetDlgCtrlID(child) != 0xFFFF && GetDlgCtrlID(child) != -1)
                continue;
            wchar_t text[128]{};
            GetWindowTextW(child, text, 128);
            ExpectStaticFits(child, text, false);
            ++labels;
        }
        // Pins the number of labels found, so the loop cannot pass by having checked none. It
        // changes with every label added to or removed from the template.
        EXPECT_EQ(labels, 27);
        for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10})
            ExpectButtonFits(dialog, id);
    });
}

TEST(WindowTextFit, ListLinesFitWithAndWithoutTheScrollBar)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend& window, HWND dialog) {
        const WidestTexts widest = WidestIn(dialog);
        const std::vector<std::wstring> widestLines = {widest.address + L"  Приложение",
                                                       widest.address + L"  Настройка "};
        HWND list = GetDlgItem(dialog, IDC_LIST_DEVICES);
        for (const std::wstring& line : widestLines)
            window.ListAdd(IDC_LIST_DEVICES, std::u16string(line.begin(), line.end()));
        // Makes sure that the first round really runs at the list's full width. Leaving the lambda
        // here is right, as the later checks would be measured against the wrong width.
        ASSERT_FALSE(HasVisibleVerticalScrollBar(list));
        ExpectListLinesFit(dialog, widestLines, "without the scroll bar");
        for (int i = 0; i < 30; ++i) {
            const std::u16string line = u"10.0.0." + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                        std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) + u"  Настройка ";
            window.ListAdd(IDC_LIST_DEVICES, line);
        }
        ASSERT_TRUE(HasVisibleVerticalScrollBar(list));
        ExpectListLinesFit(dialog, widestLines, "with the scroll bar");
    });
}

// Both rectangles are in pixels of the dialog's client area, so they can be compared directly.
struct Placed {
    HWND window;
    RECT planned;  // the template's box in pixels
    RECT shown;
};

// Every control of the window in template order, where the template puts it and where it is.
std::vector<Placed> PlacedControls(HWND dialog)
{
    // Pairs the n-th child window with the n-th template entry. This holds because the dialog
    // manager creates the controls in template order and the sibling chain is walked in that
    // order.
    std::vector<Placed> placed;
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const orvel::dialog::ControlTemplate& control : kOrvelConfigTemplate.controls) {
        if (child == nullptr) {
            ADD_FAILURE() << "fewer controls than the template has";
            break;
        }
        // The dialog manager maps a control's place and its size each on their own.
        RECT planned{control.x, control.y, control.width, control.height};
        // The rectangle carries x, y, width and height, and the edges are added up only after the
        // mapping. Rounding makes the order matter: with a base unit of 6 pixels, x 1 and width 1
        // map to 2 each and end at 4, while mapping their sum of 2 would give 3.
        MapDialogRect(dialog, &planned);
        planned.right += planned.left;
        planned.bottom += planned.top;
        RECT shown{};
        GetWindowRect(child, &shown);
        // A RECT is passed as its two corner points, which turns screen coordinates into those of
        // the dialog.
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&shown), 2);
        placed.push_back({child, planned, shown});
        child = GetWindow(child, GW_HWNDNEXT);
    }
    return placed;
}

// Where the font needs more room a control grows, but only to its right and
// only into free space: its place, its height and every other control stay.
TEST(WindowTextFit, ControlsKeepTheirPlacesAndGrowOnlyIntoFreeSpace)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        const std::vector<Placed> placed = PlacedControls(dialog);
        RECT client{};
        GetClientRect(dialog, &client);
        for (const Placed& one : placed) {
            const int id = GetDlgCtrlID(one.window);
            EXPECT_EQ(one.shown.left, one.planned.left) << id;
            EXPECT_EQ(one.shown.top, one.planned.top) << id;
            EXPECT_EQ(one.shown.bottom, one.planned.bottom) << id;
            EXPECT_GE(one.shown.right, one.planned.right) << id;
            if (one.shown.right == one.planned.right)
                continue;
            // Four by eight dialog units make up one base unit, so units.right is the width of
            // four units in pixels. At 6 pixels, a growth of 9 is printed as 6.0 dialog units.
            RECT units{0, 0, 4, 8};  // the dialog's base units in pixels
            MapDialogRect(dialog, &units);
            const long grown = one.shown.right - one.planned.right;
            std::printf("grew: %d \"%s\" from %ld to %ld px: +%ld px, +%.1f dialog units\n", id,
                        WideToUtf8(OwnText(one.window)).c_str(),
                        static_cast<long>(one.planned.right - one.planned.left),
                        static_cast<long>(one.shown.right - one.shown.left), grown,
                        4.0 * static_cast<double>(grown) / static_cast<double>(units.right));
            EXPECT_LE(one.shown.right, client.right) << id;
            for (const Placed& other : placed) {
                if (other.window == one.window)
                    continue;
                RECT before{};
                RECT after{};
                // Controls that already overlap in the template may go on doing so, but the shared
                // area must be exactly the same as before. Any new or larger overlap means that a
                // control grew over its neighbour.
                const bool overlapped = IntersectRect(&before, &one.planned, &other.planned) != FALSE;
                const bool overlaps = IntersectRect(&after, &one.shown, &other.shown) != FALSE;
                EXPECT_TRUE(!overlaps || (overlapped && EqualRect(&before, &after) != FALSE))
                    << id << " grew over " << GetDlgCtrlID(other.window);
            }
        }
    });
}

// Moved to a monitor of another scaling, the dialog manager lays the dialog
// out anew from the template in the new font: the controls that need it grow
// again, as far as when the window was made.
TEST(WindowTextFit, ControlsGrowAgainAfterAChangeOfScaling)
{
    RunDialog(kOrvelConfigTemplate, [](orvel::dialog::WindowBackend&, HWND dialog) {
        const std::vector<Placed> grown = PlacedControls(dialog);
        for (const Placed& one : grown) {
            // Puts each control back to its template size first. Without this the controls would
            // still be wide from before, and the test would pass even if the message did nothing.
            SetWindowPos(one.window, nullptr, 0, 0, one.planned.right - one.planned.left,
                         one.planned.bottom - one.planned.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        RECT frame{};
        GetWindowRect(dialog, &frame);
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        // The message carries the horizontal DPI in both words and the dialog's present frame as
        // the suggested one, so scaling and place stay the same and the old and new rectangles can
        // be compared. SendMessage returns only after handling it, so a pointer to the local frame
        // is fine.
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
        orvel::test::ServeWindow(dialog);
        const std::vector<Placed> again = PlacedControls(dialog);
        // Fatal, because the loop below indexes both lists by the same position.
        ASSERT_EQ(again.size(), grown.size());
        for (std::size_t i = 0; i < grown.size(); ++i) {
            EXPECT_TRUE(EqualRect(&again[i].shown, &grown[i].shown) != FALSE)
                << GetDlgCtrlID(grown[i].window) << " \"" << WideToUtf8(OwnText(grown[i].window)) << "\" is "
                << again[i].shown.right - again[i].shown.left << " px wide, was "
                << grown[i].shown.right - grown[i].shown.left;
        }
    });
}

}  // namespace
