// SPDX-License-Identifier: MIT
// The application object: one static instance per program; Run() makes the
// Qt application and calls InitInstance, which does the whole run.
#pragma once

#include <QString>

#include "win_types.h"

namespace orvel::dialog {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    /// Returns the exit status; InitInstance's false goes straight to exit.
    int Run(int argc, char** argv);
    virtual BOOL InitInstance();

    /// The per-user settings key; nothing is ever stored under it.
    void SetRegistryKey(const QString& key);
    QString RegistryKey() const;

    static CWinApp* Current();
};

/// Nothing to register: Qt's widgets need no class registration.
void InitCommonControls();

}  // namespace orvel::dialog
