// SPDX-License-Identifier: MIT
// Resource and control identifiers of the main window.
#pragma once

inline constexpr int IDD_ORVEL_CONFIG_DIALOG = 102;
inline constexpr int IDS_SOCKETS_INIT_FAILED = 103;
inline constexpr int IDR_MAINFRAME = 128;  // the application icon

// Command buttons.
inline constexpr int IDC_BUTTON_SET_MAC = 3;
inline constexpr int IDC_BUTTON_SELECT = 4;
inline constexpr int IDC_BUTTON_SWITCH = 5;
inline constexpr int IDC_BUTTON_SET_IP = 6;
inline constexpr int IDC_BUTTON_SET_MASK = 7;
inline constexpr int IDC_BUTTON_SET_GATEWAY = 8;
inline constexpr int IDC_BUTTON_SET_CAN = 9;
inline constexpr int IDC_BUTTON_SEARCH = 10;  // button 2 is IDCANCEL, "Завершение работы"

inline constexpr int IDC_LIST_DEVICES = 1001;
inline constexpr int IDC_STATIC_MAC = 1003;
inline constexpr int IDC_STATIC_MODE = 1004;
inline constexpr int IDC_STATIC_IP = 1005;
inline constexpr int IDC_STATIC_MASK = 1007;
inline constexpr int IDC_STATIC_GATEWAY = 1008;
inline constexpr int IDC_STATIC_CAN = 1025;
inline constexpr int IDC_EDIT_CAN = 1026;
inline constexpr int IDC_PROGRESS = 1027;
inline constexpr int IDC_STATIC_INFO = 1028;
inline constexpr int IDC_STATIC_DEBUG = 1029;

// Edits of the new values, element 0 first.
inline constexpr int IDC_EDIT_MAC[6] = {1002, 1006, 1009, 1010, 1011, 1012};
inline constexpr int IDC_EDIT_IP[4] = {1013, 1014, 1015, 1016};
inline constexpr int IDC_EDIT_MASK[4] = {1017, 1018, 1019, 1020};
inline constexpr int IDC_EDIT_GATEWAY[4] = {1021, 1022, 1023, 1024};
