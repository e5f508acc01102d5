// SPDX-License-Identifier: MIT
#include "ui/dialog_template_102.h"

#include <array>

#include "platform/dialog/dialog_ids.h"
#include "ui/resource_ids.h"

namespace {

using namespace orvel::dialog;  // the classes and style constants

// Describes the main window as constant data: style words built up from shared flags, one row per
// control, and a template that joins the rows to a caption, a size and a font. COrvel_configDlg
// hands the template to its base class. From then on the ids tie a row to its behaviour: OnCommand
// picks a handler by id and DoDataExchange moves texts by id. An id changed here must therefore
// change there too, including the edit boxes, whose rows carry plain numbers.
constexpr std::uint32_t kChild = STYLE_CHILD | STYLE_VISIBLE;
// Used by the exit button alone. Its id is not in kRoutes, so OnCommand passes the click on to
// CDialog.
constexpr std::uint32_t kButton = kChild | STYLE_TABSTOP | BUTTON_PUSH;
// Differs from kButton only in the push type; the other button rows all use it.
constexpr std::uint32_t kDefaultButton = kChild | STYLE_TABSTOP | BUTTON_DEFPUSH;
// Without STYLE_TABSTOP the Tab key passes over labels and displays and stops only at controls
// that take input.
constexpr std::uint32_t kLabel = kChild | STYLE_GROUP | STATIC_LEFT;
// Serves the information and debug texts, which run to several lines and so need the word breaking
// that kValueDisplay avoids.
constexpr std::uint32_t kDisplay = kLabel;  // with a sunken client edge
// A display of one value never breaks it: a word-breaking static puts the last
// MAC byte on a second, hidden line when the value is a pixel too wide.
constexpr std::uint32_t kValueDisplay = kChild | STYLE_GROUP | STATIC_LEFTNOWORDWRAP;
// EDIT_AUTOHSCROLL lets the text grow past the box, so the width limits nothing. The limits come
// from DoDataExchange: 2 characters for a MAC byte, 3 for an octet, 4 for the CAN speed.
constexpr std::uint32_t kEdit = kChild | STYLE_BORDER | STYLE_TABSTOP | EDIT_LEFT | EDIT_AUTOHSCROLL;
constexpr std::uint32_t kList =
    kChild | STYLE_BORDER | STYLE_VSCROLL | STYLE_TABSTOP | LIST_SORT | LIST_NOTIFY | LIST_NOINTEGRALHEIGHT;
constexpr std::uint32_t kProgress = kChild | STYLE_BORDER;
// An extended style, so it goes in a row's fifth value and cannot be OR-ed into the style words.
// Position and size follow it: the MAC display at 219, 58 is 84 wide and ends at 303, just short
// of the next label at 309.
constexpr std::uint32_t kEdge = EXSTYLE_CLIENTEDGE;

// No sizing border is requested, so the fixed coordinates in the rows never need a new layout.
constexpr std::uint32_t kDialogStyle = STYLE_POPUP | STYLE_VISIBLE | STYLE_CAPTION | STYLE_MINIMIZEBOX |
                                       DIALOG_MODALFRAME | DIALOG_SETFONT | DIALOG_FIXEDSYS;

// Short aliases keep the rows narrow; the list box and the progress bar occur once each and are
// spelt out.
constexpr ControlClass B = ControlClass::Button;
constexpr ControlClass S = ControlClass::Static;
constexpr ControlClass E = ControlClass::Edit;

// Template order is the tab order; labels and displays stand beside their row.
// The accessible names say what a control is where its text does not (each
// edit box by its row and place, each "Установить" by its row, each display by
// its label); each row's labels name their display and their first edit box.
constexpr std::array<ControlTemplate, 65> kControls{{
    {kIdCancel, B, "Завершение работы", kButton, 0, 500, 249, 116, 14},
    {ID_STATIC, S, "ИНФО:", kLabel, 0, 10, 206, 27, 22, nullptr, IDC_STATIC_INFO},
    {IDC_STATIC_INFO, S, "Выберете устройство", kDisplay, kEdge, 34, 207, 438, 56, "ИНФО"},
    {IDC_STATIC_DEBUG, S, "DEBUG INFO", kDisplay, kEdge, 501, 207, 115, 38, "Адреса рабочей станции"},
    {ID_STATIC, S, "Список устройств:", kLabel, 0, 12, 7, 96, 10, nullptr, IDC_LIST_DEVICES},
    {IDC_LIST_DEVICES, ControlClass::ListBox, "", kList, 0, 14, 39, 115, 100, "Список устройств"},
    // MAC address row, with the buttons that stand between its first two edits in tab order.
    {ID_STATIC, S, "MAC адрес:", kLabel, 0, 159, 57, 51, 10, nullptr, IDC_STATIC_MAC},
    {IDC_STATIC_MAC, S, "Static", kValueDisplay, kEdge, 219, 58, 84, 13, "MAC адрес"},
    {ID_STATIC, S, "MAC адрес для установки:", kLabel, 0, 309, 57, 93, 10, nullptr, 1002},
    {1002, E, "", kEdit, 0, 412, 56, 18, 12, "MAC адрес для установки, 1-й байт"},
    {ID_STATIC, S, ":", kLabel, 0, 432, 57, 8, 10},
    {IDC_BUTTON_SET_MAC, B, "Установить", kDefaultButton, 0, 566, 55, 50, 14, "Установить MAC адрес"},
    {IDC_BUTTON_SELECT, B, "Выбрать", kDefaultButton, 0, 14, 142, 50, 14},
    // Mode line.
    {ID_STATIC, S, "Режим работы:", kLabel, 0, 159, 19, 69, 10, nullptr, IDC_STATIC_MODE},
    {IDC_STATIC_MODE, S, "Отключен", kValueDisplay, kEdge, 219, 19, 84, 13, "Режим работы"},
    {IDC_BUTTON_SWITCH, B, "Переключить", kDefaultButton, 0, 315, 18, 54, 14},
    {IDC_PROGRESS, ControlClass::Progress, "", kProgress, 0, 381, 20, 232, 10, "Ход выполнения команды"},
    {1006, E, "", kEdit, 0, 437, 56, 18, 12, "MAC адрес для установки, 2-й байт"},
    {ID_STATIC, S, ":", kLabel, 0, 457, 57, 8, 10},
    {1009, E, "", kEdit, 0, 462, 56, 18, 12, "MAC адрес для установки, 3-й байт"},
    {ID_STATIC, S, ":", kLabel, 0, 482, 57, 8, 10},
    {1010, E, "", kEdit, 0, 487, 56, 18, 12, "MAC адрес для установки, 4-й байт"},
    {ID_STATIC, S, ":", kLabel, 0, 507, 57, 8, 10},
    {1011, E, "", kEdit, 0, 512, 56, 18, 12, "MAC адрес для установки, 5-й байт"},
    {ID_STATIC, S, ":", kLabel, 0, 532, 57, 8, 10},
    {1012, E, "", kEdit, 0, 537, 56, 18, 12, "MAC адрес для установки, 6-й байт"},
    // IP address row.
    {ID_STATIC, S, "IP адрес:", kLabel, 0, 159, 84, 51, 10, nullptr, IDC_STATIC_IP},
    {IDC_STATIC_IP, S, "Static", kValueDisplay, kEdge, 219, 84, 84, 13, "IP адрес"},
    {ID_STATIC, S, "IP адрес для установки:", kLabel, 0, 309, 84, 97, 10, nullptr, 1013},
    {1013, E, "", kEdit, 0, 423, 84, 22, 12, "IP адрес для установки, 1-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 451, 88, 8, 10},
    {1014, E, "", kEdit, 0, 460, 84, 22, 12, "IP адрес для установки, 2-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 489, 88, 8, 10},
    {1015, E, "", kEdit, 0, 497, 84, 22, 12, "IP адрес для установки, 3-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 526, 88, 8, 10},
    {1016, E, "", kEdit, 0, 534, 84, 22, 12, "IP адрес для установки, 4-й октет"},
    {IDC_BUTTON_SET_IP, B, "Установить", kDefaultButton, 0, 566, 83, 50, 14, "Установить IP адрес"},
    // Subnet mask row.
    {ID_STATIC, S, "Маска подсети:", kLabel, 0, 159, 113, 67, 10, nullptr, IDC_STATIC_MASK},
    {IDC_STATIC_MASK, S, "Static", kValueDisplay, kEdge, 219, 113, 84, 13, "Маска подсети"},
    {ID_STATIC, S, "Маска подсети для установки:", kLabel, 0, 309, 113, 108, 10, nullptr, 1017},
    {1017, E, "", kEdit, 0, 423, 113, 22, 12, "Маска подсети для установки, 1-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 451, 117, 8, 10},
    {1018, E, "", kEdit, 0, 460, 113, 22, 12, "Маска подсети для установки, 2-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 489, 117, 8, 10},
    {1019, E, "", kEdit, 0, 497, 113, 22, 12, "Маска подсети для установки, 3-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 526, 116, 8, 10},
    {1020, E, "", kEdit, 0, 534, 113, 22, 12, "Маска подсети для установки, 4-й октет"},
    {IDC_BUTTON_SET_MASK, B, "Установить", kDefaultButton, 0, 566, 112, 50, 14, "Установить маску подсети"},
    // Gateway row.
    {ID_STATIC, S, "IP адрес шлюза:", kLabel, 0, 159, 142, 69, 10, nullptr, IDC_STATIC_GATEWAY},
    {IDC_STATIC_GATEWAY, S, "Static", kValueDisplay, kEdge, 219, 142, 84, 13, "IP адрес шлюза"},
    {ID_STATIC, S, "IP адрес шлюза для установки:", kLabel, 0, 309, 142, 108, 10, nullptr, 1021},
    {1021, E, "", kEdit, 0, 424, 142, 22, 12, "IP адрес шлюза для установки, 1-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 452, 146, 8, 10},
    {1022, E, "", kEdit, 0, 461, 142, 22, 12, "IP адрес шлюза для установки, 2-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 490, 146, 8, 10},
    {1023, E, "", kEdit, 0, 498, 142, 22, 12, "IP адрес шлюза для установки, 3-й октет"},
    {ID_STATIC, S, ".", kLabel, 0, 527, 145, 8, 10},
    {1024, E, "", kEdit, 0, 535, 142, 22, 12, "IP адрес шлюза для установки, 4-й октет"},
    {IDC_BUTTON_SET_GATEWAY, B, "Установить", kDefaultButton, 0, 566, 141, 50, 14, "Установить IP адрес шлюза"},
    // CAN bus speed row.
    {ID_STATIC, S, "Скорость шины CAN:", kLabel, 0, 160, 168, 69, 15, nullptr, IDC_STATIC_CAN},
    {IDC_STATIC_CAN, S, "Static", kValueDisplay, kEdge, 219, 171, 84, 13, "Скорость шины CAN"},
    {ID_STATIC, S, "Скорость шины CAN для установки:", kLabel, 0, 309, 170, 100, 16, nullptr, IDC_EDIT_CAN},
    {IDC_EDIT_CAN, E, "", kEdit, 0, 423, 172, 30, 12, "Скорость шины CAN для установки"},
    {IDC_BUTTON_SET_CAN, B, "Установить", kDefaultButton, 0, 566, 171, 50, 14, "Установить скорость шины CAN"},
    {IDC_BUTTON_SEARCH, B, "Поиск устройств", kDefaultButton, 0, 14, 23, 115, 14},
}};

// What the displays, the edits and the list show at their widest: every byte
// of a MAC and every octet of an address at the widest value the font has.
constexpr std::array<WidestText, 32> kWidestTexts{{
    {IDC_STATIC_MAC, "%x : %x : %x : %x : %x : %x"},
    {IDC_STATIC_MODE, "Отключен"},
    {IDC_STATIC_MODE, "Настройка"},
    {IDC_STATIC_MODE, "Приложение"},
    {IDC_STATIC_IP, "%d.%d.%d.%d"},
    {IDC_STATIC_MASK, "%d.%d.%d.%d"},
    {IDC_STATIC_GATEWAY, "%d.%d.%d.%d"},
    {IDC_STATIC_CAN, "Неизвестная"},
    {IDC_STATIC_CAN, "1000"},
    {IDC_STATIC_DEBUG, "Обнаружено 10 сети:"},  // at most ten networks are searched
    {IDC_STATIC_DEBUG, "%d.%d.%d.%d"},
    {IDC_LIST_DEVICES, "%d.%d.%d.%d  Приложение"},
    {IDC_LIST_DEVICES, "%d.%d.%d.%d  Настройка "},
    {IDC_EDIT_MAC[0], "%x"},
    {IDC_EDIT_MAC[1], "%x"},
    {IDC_EDIT_MAC[2], "%x"},
    {IDC_EDIT_MAC[3], "%x"},
    {IDC_EDIT_MAC[4], "%x"},
    {IDC_EDIT_MAC[5], "%x"},
    {IDC_EDIT_IP[0], "%d"},
    {IDC_EDIT_IP[1], "%d"},
    {IDC_EDIT_IP[2], "%d"},
    {IDC_EDIT_IP[3], "%d"},
    {IDC_EDIT_MASK[0], "%d"},
    {IDC_EDIT_MASK[1], "%d"},
    {IDC_EDIT_MASK[2], "%d"},
    {IDC_EDIT_MASK[3], "%d"},
    {IDC_EDIT_GATEWAY[0], "%d"},
    {IDC_EDIT_GATEWAY[1], "%d"},
    {IDC_EDIT_GATEWAY[2], "%d"},
    {IDC_EDIT_GATEWAY[3], "%d"},
    {IDC_EDIT_CAN, "1000"},
}};

}  // namespace

const orvel::dialog::DialogTemplate kOrvelConfigTemplate{
    IDD_ORVEL_CONFIG_DIALOG,
    "Orvel конфигуратор",
    kDialogStyle,
    EXSTYLE_APPWINDOW,
    0,
    0,
    623,
    270,
    "MS Shell Dlg",
    8,
    kControls,
    kWidestTexts,
};
