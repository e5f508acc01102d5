// SPDX-License-Identifier: MIT
// The application object: the program's whole run is its InitInstance.
#pragma once

#include "platform/dialog/win_app.h"
#include "ui/orvel_configdlg.h"

class COrvel_configApp : public orvel::dialog::CWinApp {
public:
    COrvel_configApp();

    /// Starts the socket library, sets the settings key, runs the main window
    /// modally; always false, so the program ends when the window closes.
    bool InitInstance() override;

    /// What the window makes its transport with: the real UDPs. A test puts
    /// its own here before InitInstance.
    COrvel_configDlg::TransportFactory m_makeTransport;
};

extern COrvel_configApp theApp;

/// String 103.
inline constexpr char IDS_SOCKETS_INIT_FAILED_TEXT[] = "Windows sockets initialization failed.";
/// The settings key, under which nothing is stored.
inline constexpr char SETTINGS_KEY[] = "Local AppWizard-Generated Applications";
