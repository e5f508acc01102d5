// SPDX-License-Identifier: MIT
#include "message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace orvel::dialog {

namespace {

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

MessageIcon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return MessageIcon::Error;
    case MB_ICONQUESTION:
        return MessageIcon::Question;
    case MB_ICONWARNING:
        return MessageIcon::Warning;
    case MB_ICONINFORMATION:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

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

void SetMessageBoxHook(MessageBoxHook hook)
{
    Hook() = std::move(hook);
}

QString AppName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type)
{
    const MessageBoxCall call{text, caption.isEmpty() ? AppName() : caption, IconOf(type)};
    if (Hook())
        return Hook()(call);
    QMessageBox box(QtIcon(call.icon), call.caption, call.text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();  // a loop of its own: the window's queued renderings go on
    return IDOK;
}

}  // namespace orvel::dialog

int AfxMessageBox(const QString& text, UINT type)
{
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONWARNING;
    return orvel::dialog::ShowMessageBox(nullptr, text, QString(), type);
}
