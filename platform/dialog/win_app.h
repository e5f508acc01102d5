// SPDX-License-Identifier: MIT
// The application object: one static instance per program; Run() sets up the
// platform's window system and calls InitInstance, which does the whole run.
#pragma once

#include "platform/dialog/window_string.h"

namespace orvel::dialog {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    /// Returns the exit status; InitInstance's false goes straight to exit.
    int Run(int argc, char** argv);
    virtual bool InitInstance();

    /// The per-user settings key, HKEY_CURRENT_USER\Software\<key>\<application
    /// name> on Windows; nothing is ever stored under it.
    void SetRegistryKey(const CString& key);
    const CString& RegistryKey() const
    {
        return m_registryKey;
    }

private:
    CString m_registryKey;
};

}  // namespace orvel::dialog
