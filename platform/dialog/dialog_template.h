// SPDX-License-Identifier: MIT
// A dialog described as data: the controls in template order (which is also
// the tab order), each with id, class, text, window style, extended style and
// place in dialog units. Styles carry the Windows API's values, so a Windows
// backend hands them to the system as they are and the Qt backend reads them;
// the names are our own, since the Windows headers take the usual ones as
// macros.
#pragma once

#include <cstdint>
#include <span>

namespace orvel::dialog {

// Window styles (WS_*).
inline constexpr std::uint32_t STYLE_POPUP = 0x80000000u;
inline constexpr std::uint32_t STYLE_CHILD = 0x40000000u;
inline constexpr std::uint32_t STYLE_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t STYLE_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t STYLE_BORDER = 0x00800000u;
inline constexpr std::uint32_t STYLE_VSCROLL = 0x00200000u;
inline constexpr std::uint32_t STYLE_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t STYLE_GROUP = 0x00020000u;
inline constexpr std::uint32_t STYLE_MINIMIZEBOX = 0x00020000u;  // same bit as GROUP: top-level windows only
inline constexpr std::uint32_t STYLE_TABSTOP = 0x00010000u;

// Dialog styles (DS_*).
inline constexpr std::uint32_t DIALOG_FIXEDSYS = 0x0008u;
inline constexpr std::uint32_t DIALOG_SETFONT = 0x0040u;
inline constexpr std::uint32_t DIALOG_MODALFRAME = 0x0080u;

// Control styles (BS_*, SS_*, ES_*, LBS_*).
inline constexpr std::uint32_t BUTTON_PUSH = 0x0000u;
inline constexpr std::uint32_t BUTTON_DEFPUSH = 0x0001u;
inline constexpr std::uint32_t BUTTON_TYPEMASK = 0x000Fu;
inline constexpr std::uint32_t STATIC_LEFT = 0x0000u;
inline constexpr std::uint32_t STATIC_LEFTNOWORDWRAP = 0x000Cu;  // left-aligned, lines never broken
inline constexpr std::uint32_t STATIC_TYPEMASK = 0x001Fu;
inline constexpr std::uint32_t EDIT_LEFT = 0x0000u;
inline constexpr std::uint32_t EDIT_AUTOHSCROLL = 0x0080u;
inline constexpr std::uint32_t LIST_NOTIFY = 0x0001u;
inline constexpr std::uint32_t LIST_SORT = 0x0002u;
inline constexpr std::uint32_t LIST_NOINTEGRALHEIGHT = 0x0100u;

// Extended styles (WS_EX_*).
inline constexpr std::uint32_t EXSTYLE_CLIENTEDGE = 0x00000200u;
inline constexpr std::uint32_t EXSTYLE_APPWINDOW = 0x00040000u;

/// The window class of a control: the system's predefined classes and the
/// common-control progress bar.
enum class ControlClass : std::uint8_t {
    Button,    // "Button"
    Static,    // "Static"
    Edit,      // "Edit"
    ListBox,   // "ListBox"
    Progress,  // "msctls_progress32"
};

/// The class name the Windows API knows the class by.
constexpr const char16_t* ClassName(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::Button:
        return u"Button";
    case ControlClass::Static:
        return u"Static";
    case ControlClass::Edit:
        return u"Edit";
    case ControlClass::ListBox:
        return u"ListBox";
    case ControlClass::Progress:
        return u"msctls_progress32";
    }
    return u"";
}

inline constexpr int ID_STATIC = -1;  // labels: a static control without an id of its own

struct ControlTemplate {
    int id;  // ID_STATIC for labels
    ControlClass controlClass;
    const char* text;  // UTF-8; the placeholder of displays
    std::uint32_t style;
    std::uint32_t exStyle;
    int x, y, width, height;  // dialog units
    // What assistive technology calls the control where its own text does not
    // say it (UTF-8; null: its text). The visible text stays as it is.
    const char* accessibleName = nullptr;
    int labelFor = 0;  // a label: the id of the control it names, 0 for none
};

/// A text a control must show whole, each of its lines on one line: where the
/// font in use needs more room than the control's box, a backend that
/// measures at run time grows the control to it. "%x" stands for the widest of
/// the 256 byte values printed "%2x" in that font, "%d" for the widest of
/// 0..255 printed "%d". A list's lines are measured beside its scroll bar.
struct WidestText {
    int id;
    const char* text;  // UTF-8
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    std::uint32_t style;
    std::uint32_t exStyle;
    int x, y;              // 0, 0: centred, as no positioning style is given
    int width, height;     // client area, dialog units
    const char* fontFace;  // with DIALOG_SETFONT; each backend picks its stand-in
    int pointSize;
    std::span<const ControlTemplate> controls;
    // Beside the controls' own texts (labels, buttons), which count anyway.
    std::span<const WidestText> widestTexts = {};
};

}  // namespace orvel::dialog
