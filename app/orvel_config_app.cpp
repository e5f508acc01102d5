// SPDX-License-Identifier: MIT
#include "app/orvel_config_app.h"

#include "platform/dialog/message_box.h"
#include "platform/sys/sys.h"
#include "ui/orvel_configdlg.h"

COrvel_configApp theApp;

BOOL COrvel_configApp::InitInstance()
{
    orvel::dialog::InitCommonControls();
    CWinApp::InitInstance();

    if (!orvel::sys::Current().SocketStartup()) {
        AfxMessageBox(QString::fromUtf8(IDS_SOCKETS_INIT_FAILED_TEXT));
        return FALSE;
    }

    SetRegistryKey(QString::fromUtf8(SETTINGS_KEY));

    COrvel_configDlg dlg;
    dlg.DoModal();  // the end result carries no meaning
    return FALSE;
}
