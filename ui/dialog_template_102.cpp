// SPDX-License-Identifier: MIT
#include "ui/dialog_template_102.h"

#include <array>

#include "platform/dialog/win_types.h"
#include "ui/resource_ids.h"

namespace {

using orvel::dialog::ControlKind;
using orvel::dialog::ControlTemplate;
using orvel::dialog::ID_STATIC;
using namespace orvel::dialog;  // the style flags

constexpr std::uint32_t kButton = STYLE_TABSTOP;
constexpr std::uint32_t kDefaultButton = STYLE_TABSTOP | STYLE_DEFAULT_BUTTON;
constexpr std::uint32_t kLabel = STYLE_GROUP;
constexpr std::uint32_t kDisplay = STYLE_GROUP | STYLE_SUNKEN;
constexpr std::uint32_t kEdit = STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTO_HSCROLL;
constexpr std::uint32_t kList =
    STYLE_BORDER | STYLE_VSCROLL | STYLE_TABSTOP | STYLE_SORT | STYLE_NOTIFY | STYLE_NO_INTEGRAL_HEIGHT;
constexpr std::uint32_t kProgress = STYLE_BORDER;

constexpr ControlKind B = ControlKind::PushButton;
constexpr ControlKind L = ControlKind::Label;
constexpr ControlKind D = ControlKind::Display;
constexpr ControlKind E = ControlKind::Edit;

// Template order is the tab order; labels and displays stand beside their row.
constexpr std::array<ControlTemplate, 65> kControls{{
    {IDCANCEL, B, "Завершение работы", kButton, 500, 249, 116, 14},
    {ID_STATIC, L, "ИНФО:", kLabel, 10, 206, 27, 22},
    {IDC_STATIC_INFO, D, "Выберете устройство", kDisplay, 34, 207, 438, 56},
    {IDC_STATIC_DEBUG, D, "DEBUG INFO", kDisplay, 501, 207, 115, 38},
    {ID_STATIC, L, "Список устройств:", kLabel, 12, 7, 96, 10},
    {IDC_LIST_DEVICES, ControlKind::ListBox, "", kList, 14, 39, 115, 100},
    // MAC address row, with the buttons that stand between its first two edits in tab order.
    {ID_STATIC, L, "MAC адрес:", kLabel, 159, 57, 51, 10},
    {IDC_STATIC_MAC, D, "Static", kDisplay, 219, 58, 84, 13},
    {ID_STATIC, L, "MAC адрес для установки:", kLabel, 309, 57, 93, 10},
    {1002, E, "", kEdit, 412, 56, 18, 12},
    {ID_STATIC, L, ":", kLabel, 432, 57, 8, 10},
    {IDC_BUTTON_SET_MAC, B, "Установить", kDefaultButton, 566, 55, 50, 14},
    {IDC_BUTTON_SELECT, B, "Выбрать", kDefaultButton, 14, 142, 50, 14},
    // Mode line.
    {ID_STATIC, L, "Режим работы:", kLabel, 159, 19, 69, 10},
    {IDC_STATIC_MODE, D, "Отключен", kDisplay, 219, 19, 84, 13},
    {IDC_BUTTON_SWITCH, B, "Переключить", kDefaultButton, 315, 18, 54, 14},
    {IDC_PROGRESS, ControlKind::Progress, "", kProgress, 381, 20, 232, 10},
    {1006, E, "", kEdit, 437, 56, 18, 12},
    {ID_STATIC, L, ":", kLabel, 457, 57, 8, 10},
    {1009, E, "", kEdit, 462, 56, 18, 12},
    {ID_STATIC, L, ":", kLabel, 482, 57, 8, 10},
    {1010, E, "", kEdit, 487, 56, 18, 12},
    {ID_STATIC, L, ":", kLabel, 507, 57, 8, 10},
    {1011, E, "", kEdit, 512, 56, 18, 12},
    {ID_STATIC, L, ":", kLabel, 532, 57, 8, 10},
    {1012, E, "", kEdit, 537, 56, 18, 12},
    // IP address row.
    {ID_STATIC, L, "IP адрес:", kLabel, 159, 84, 51, 10},
    {IDC_STATIC_IP, D, "Static", kDisplay, 219, 84, 84, 13},
    {ID_STATIC, L, "IP адрес для установки:", kLabel, 309, 84, 97, 10},
    {1013, E, "", kEdit, 423, 84, 22, 12},
    {ID_STATIC, L, ".", kLabel, 451, 88, 8, 10},
    {1014, E, "", kEdit, 460, 84, 22, 12},
    {ID_STATIC, L, ".", kLabel, 489, 88, 8, 10},
    {1015, E, "", kEdit, 497, 84, 22, 12},
    {ID_STATIC, L, ".", kLabel, 526, 88, 8, 10},
    {1016, E, "", kEdit, 534, 84, 22, 12},
    {IDC_BUTTON_SET_IP, B, "Установить", kDefaultButton, 566, 83, 50, 14},
    // Subnet mask row.
    {ID_STATIC, L, "Маска подсети:", kLabel, 159, 113, 67, 10},
    {IDC_STATIC_MASK, D, "Static", kDisplay, 219, 113, 84, 13},
    {ID_STATIC, L, "Маска подсети для установки:", kLabel, 309, 113, 108, 10},
    {1017, E, "", kEdit, 423, 113, 22, 12},
    {ID_STATIC, L, ".", kLabel, 451, 117, 8, 10},
    {1018, E, "", kEdit, 460, 113, 22, 12},
    {ID_STATIC, L, ".", kLabel, 489, 117, 8, 10},
    {1019, E, "", kEdit, 497, 113, 22, 12},
    {ID_STATIC, L, ".", kLabel, 526, 116, 8, 10},
    {1020, E, "", kEdit, 534, 113, 22, 12},
    {IDC_BUTTON_SET_MASK, B, "Установить", kDefaultButton, 566, 112, 50, 14},
    // Gateway row.
    {ID_STATIC, L, "IP адрес шлюза:", kLabel, 159, 142, 69, 10},
    {IDC_STATIC_GATEWAY, D, "Static", kDisplay, 219, 142, 84, 13},
    {ID_STATIC, L, "IP адрес шлюза для установки:", kLabel, 309, 142, 108, 10},
    {1021, E, "", kEdit, 424, 142, 22, 12},
    {ID_STATIC, L, ".", kLabel, 452, 146, 8, 10},
    {1022, E, "", kEdit, 461, 142, 22, 12},
    {ID_STATIC, L, ".", kLabel, 490, 146, 8, 10},
    {1023, E, "", kEdit, 498, 142, 22, 12},
    {ID_STATIC, L, ".", kLabel, 527, 145, 8, 10},
    {1024, E, "", kEdit, 535, 142, 22, 12},
    {IDC_BUTTON_SET_GATEWAY, B, "Установить", kDefaultButton, 566, 141, 50, 14},
    // CAN bus speed row.
    {ID_STATIC, L, "Скорость шины CAN:", kLabel, 160, 168, 69, 15},
    {IDC_STATIC_CAN, D, "Static", kDisplay, 219, 171, 84, 13},
    {ID_STATIC, L, "Скорость шины CAN для установки:", kLabel, 309, 170, 100, 16},
    {IDC_EDIT_CAN, E, "", kEdit, 423, 172, 30, 12},
    {IDC_BUTTON_SET_CAN, B, "Установить", kDefaultButton, 566, 171, 50, 14},
    {IDC_BUTTON_SEARCH, B, "Поиск устройств", kDefaultButton, 14, 23, 115, 14},
}};

}  // namespace

const orvel::dialog::DialogTemplate kOrvelConfigTemplate{
    IDD_ORVEL_CONFIG_DIALOG, "Orvel конфигуратор", 623, 270, "MS Shell Dlg", 8, kControls,
};
