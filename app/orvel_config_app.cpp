// SPDX-License-Identifier: MIT
#include "app/orvel_config_app.h"

#include "net/udps.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/window_backend.h"
#include "platform/sys/sys.h"
#include "ui/orvel_configdlg.h"

// Defines the one application object, whose constructor installs the factory for UDPs transports.
// InitInstance starts the sockets before it builds the window, then gives the window that factory
// and the current Sys.
COrvel_configApp theApp;

COrvel_configApp::COrvel_configApp()
    : m_makeTransport([](orvel::ReplySink* sink) { return std::make_unique<orvel::UDPs>(sink); })
{
}

bool COrvel_configApp::InitInstance()
{
    orvel::dialog::InitCommonControls();
    CWinApp::InitInstance();

    orvel::sys::Sys& os = orvel::sys::Current();
    // Without sockets the user gets a message box and the window is not created.
    if (!os.SocketStartup()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED_TEXT);
        return false;
    }

    SetRegistryKey(SETTINGS_KEY);

    COrvel_configDlg dlg(m_makeTransport, os);
    dlg.DoModal();  // the end result carries no meaning
    return false;
}
