// SPDX-License-Identifier: MIT
// The platform's message box and the application name on Qt.

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/qt/qt_dialog_window.h"
#include "platform/dialog/qt/qt_text.h"

namespace orvel::dialog::qt {

namespace {

// Shows a modal message box, with or without an owner window, and derives the program's name from
// its executable; both ways to a box end in RunMessageBox, which turns the seam's icon into Qt's
// through this mapping.
QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

}  // namespace orvel::dialog::qt

namespace orvel::dialog {

// Runs a loop of its own, in which the window's queued calls go on.
int ShowPlatformMessageBox(const WindowBackend* owner, const std::u16string& text, const std::u16string& caption,
                           MessageIcon icon)
{
    auto* window = const_cast<qt::QtDialogWindow*>(dynamic_cast<const qt::QtDialogWindow*>(owner));
    QMessageBox box(qt::QtIcon(icon), qt::ToQString(caption), qt::ToQString(text), QMessageBox::Ok, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return kIdOk;
}

std::u16string ApplicationName()
{
    // Before (or without) the application object, as tests without a display run.
    const QString program = QCoreApplication::instance() != nullptr
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return qt::ToText(QFileInfo(program).completeBaseName());
}

}  // namespace orvel::dialog
