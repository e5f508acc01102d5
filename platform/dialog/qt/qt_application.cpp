// SPDX-License-Identifier: MIT
// The application run and the window factory of the Qt backend.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dialog/qt/display_probe.h"
#include "platform/dialog/qt/qt_dialog_window.h"
#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

std::unique_ptr<WindowBackend> CreatePlatformWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events)
{
    return std::make_unique<qt::QtDialogWindow>(dialogTemplate, events);
}

int RunApplication(int argc, char** argv, const std::function<int()>& body)
{
    // Qt would abort; a newcomer without a display reads one line instead.
    auto display = std::make_unique<qt::DisplayProbe>();
    if (const std::string& problem = display->Problem(); !problem.empty()) {
        const char* program = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
        std::fprintf(stderr, "%s: %s\n", program ? program + 1 : (argc > 0 && argv[0] ? argv[0] : "orvel_config"),
                     problem.c_str());
        return 1;
    }
    // Wayland's app id and the desktop's link from the window to its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVEL_DESKTOP_FILE_NAME));
    QApplication application(argc, argv);
    display.reset();  // Qt's own connection is up
    // Fusion looks the same everywhere; the window does not follow the desktop theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    return body();
}

// Qt's widgets need no class registration.
void InitCommonControls() {}

}  // namespace orvel::dialog
