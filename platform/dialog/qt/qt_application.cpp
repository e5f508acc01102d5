// SPDX-License-Identifier: MIT
// The application run and the window factory of the Qt backend.
#include <QApplication>

#include "platform/dialog/qt/qt_dialog_window.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

namespace {

WindowBackendFactory& Factory()
{
    static WindowBackendFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<WindowBackend> CreateWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events)
{
    if (Factory())
        return Factory()(dialogTemplate, events);
    return std::make_unique<qt::QtDialogWindow>(dialogTemplate, events);
}

void SetWindowBackendFactory(WindowBackendFactory factory)
{
    Factory() = std::move(factory);
}

int RunApplication(int argc, char** argv, const std::function<int()>& body)
{
    QApplication application(argc, argv);
    // Fusion looks the same everywhere; the window does not follow the desktop theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    return body();
}

// Qt's widgets need no class registration.
void InitCommonControls() {}

}  // namespace orvel::dialog
