// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/qt_message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/dialog/dialog_ids.h"
#include "platform/dialog/qt/qt_text.h"

namespace orvel::dialog::qt {

namespace {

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

int RunMessageBox(QWidget* owner, const std::u16string& text, const std::u16string& caption, MessageIcon icon)
{
    QMessageBox box(QtIcon(icon), ToQString(caption), ToQString(text), QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return kIdOk;
}

}  // namespace orvel::dialog::qt

namespace orvel::dialog {

int ShowAppMessageBox(const std::u16string& text, const std::u16string& caption, MessageIcon icon)
{
    return qt::RunMessageBox(nullptr, text, caption, icon);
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
