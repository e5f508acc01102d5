// SPDX-License-Identifier: MIT
#include "platform/dialog/win_app.h"

#include "platform/dialog/message_box.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

// Runs a program as one virtual call inside the platform's application run, and builds a settings
// path from a stored key.
CWinApp::CWinApp() = default;

CWinApp::~CWinApp() = default;

int CWinApp::Run(int argc, char** argv)
{
    return RunApplication(argc, argv, [this] {
        // The result is dropped, so true and false end with the same status.
        InitInstance();
        return 0;  // the exit status carries no meaning
    });
}

bool CWinApp::InitInstance()
{
    return true;
}

void CWinApp::SetRegistryKey(const CString& key)
{
    m_registryKey = key;
}

CString CWinApp::ProfileKey() const
{
    if (m_registryKey.IsEmpty())
        return CString();
    return CString(u"Software\\") + m_registryKey + CString(u"\\") + AppName();
}

}  // namespace orvel::dialog
