// SPDX-License-Identifier: MIT
// The Qt backend's application run: what it tells the desktop about itself.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>

#include "platform/dialog/window_backend.h"

namespace {

TEST(RunApplication, NamesTheDesktopEntryAndReturnsWhatTheBodyReturns)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char program[] = "orvel_config";
    char* argv[] = {program, nullptr};
    QString desktopFileName;
    const int status = orvel::dialog::RunApplication(1, argv, [&] {
        desktopFileName = QGuiApplication::desktopFileName();
        return 7;
    });
    EXPECT_EQ(status, 7);
    // The window belongs to the launcher the package installs.
    EXPECT_EQ(desktopFileName.toStdString(),
              QFileInfo(QStringLiteral(ORVEL_DESKTOP_ENTRY)).completeBaseName().toStdString());
}

}  // namespace
