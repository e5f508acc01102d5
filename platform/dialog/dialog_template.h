// SPDX-License-Identifier: MIT
// A dialog described as data: the controls in template order (which is also
// the tab order), each with id, kind, text, style and place in dialog units.
#pragma once

#include <cstdint>
#include <span>

namespace orvel::dialog {

enum class ControlKind : std::uint8_t {
    PushButton,
    Label,    // static text without an id
    Display,  // static text with an id and a sunken edge
    Edit,     // single-line edit
    ListBox,
    Progress,
};

// Style flags; a control carries only those its kind understands.
enum ControlStyle : std::uint32_t {
    STYLE_NONE = 0,
    STYLE_TABSTOP = 1u << 0,
    STYLE_GROUP = 1u << 1,
    STYLE_DEFAULT_BUTTON = 1u << 2,
    STYLE_BORDER = 1u << 3,
    STYLE_SUNKEN = 1u << 4,  // client edge
    STYLE_AUTO_HSCROLL = 1u << 5,
    STYLE_VSCROLL = 1u << 6,
    STYLE_SORT = 1u << 7,
    STYLE_NOTIFY = 1u << 8,
    STYLE_NO_INTEGRAL_HEIGHT = 1u << 9,
};

inline constexpr int ID_STATIC = -1;

struct ControlTemplate {
    int id;  // ID_STATIC for labels
    ControlKind kind;
    const char* text;  // UTF-8; the placeholder of displays
    std::uint32_t style;
    int x, y, width, height;  // dialog units
};

struct DialogTemplate {
    int id;
    const char* caption;   // UTF-8
    int width, height;     // client area, dialog units
    const char* fontFace;  // the face the template names; see DialogFont()
    int pointSize;
    std::span<const ControlTemplate> controls;
};

}  // namespace orvel::dialog
