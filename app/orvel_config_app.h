// SPDX-License-Identifier: MIT
// The application object: the program's whole run is its InitInstance.
#pragma once

#include "platform/dialog/win_app.h"

class COrvel_configApp : public orvel::dialog::CWinApp {
public:
    COrvel_configApp() = default;

    /// Starts the socket library, sets the settings key, runs the main window
    /// modally; always false, so the program ends when the window closes.
    BOOL InitInstance() override;
};

extern COrvel_configApp theApp;

/// String 103.
inline constexpr char IDS_SOCKETS_INIT_FAILED_TEXT[] = "Windows sockets initialization failed.";
/// The settings key, under which nothing is stored.
inline constexpr char SETTINGS_KEY[] = "Local AppWizard-Generated Applications";
