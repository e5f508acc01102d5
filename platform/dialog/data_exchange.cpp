// SPDX-License-Identifier: MIT
#include "data_exchange.h"

#include <QLabel>

#include "control.h"
#include "dialog.h"
#include "limited_edit.h"
#include "message_box.h"

namespace orvel::dialog {

namespace {

constexpr qsizetype kComparedLength = 255;  // longer texts are written without comparing

QString TextOf(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return QString();
}

void SetTextOf(QWidget* widget, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);  // a text set by the program shows from its start
    } else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else
        return;
    // A command pushes and then blocks the event loop: paint now.
    if (widget->isVisible())
        widget->repaint();
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, QString& value)
{
    if (pDX->Failed())
        return;
    pDX->m_idLastControl = id;
    QWidget* widget = pDX->m_pDlgWnd->GetDlgItem(id);
    if (widget == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(widget);
        return;
    }
    if (value.size() > kComparedLength || TextOf(widget) != value)
        SetTextOf(widget, value);
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int maxChars)
{
    if (pDX->Failed())
        return;
    auto* edit = qobject_cast<LimitedEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl));
    if (!pDX->m_bSaveAndValidate) {
        if (edit != nullptr)
            edit->SetLimit(maxChars);
        return;
    }
    if (value.size() <= maxChars)
        return;
    ShowMessageBox(pDX->m_pDlgWnd, QStringLiteral("Enter no more than %1 characters.").arg(maxChars), QString(),
                   MB_OK | MB_ICONWARNING);
    if (edit != nullptr) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    pDX->Fail();
}

void DDX_Control(CDataExchange* pDX, int id, CControl& control)
{
    if (pDX->Failed() || control.IsAttached())
        return;
    control.Attach(pDX->m_pDlgWnd->GetDlgItem(id));
}

}  // namespace orvel::dialog
