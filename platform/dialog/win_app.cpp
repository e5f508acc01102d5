// SPDX-License-Identifier: MIT
#include "win_app.h"

#include <QApplication>

namespace orvel::dialog {

namespace {

CWinApp* g_app = nullptr;

}  // namespace

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* CWinApp::Current()
{
    return g_app;
}

int CWinApp::Run(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Fusion looks the same everywhere; the window does not follow the desktop theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    InitInstance();
    return 0;  // the exit status carries no meaning
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

void CWinApp::SetRegistryKey(const QString& key)
{
    QCoreApplication::setOrganizationName(key);
}

QString CWinApp::RegistryKey() const
{
    return QCoreApplication::organizationName();
}

void InitCommonControls() {}

}  // namespace orvel::dialog
