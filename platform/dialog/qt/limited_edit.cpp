// SPDX-License-Identifier: MIT
#include "platform/dialog/qt/limited_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>

namespace orvel::dialog::qt {

// Routes typed, composed, pasted, middle-clicked and dropped text through InsertLimited, which
// cuts it to what Room leaves and beeps when nothing is left to insert. Text the program sets does
// not pass through here and may be longer than the limit. With a limit of 0 the event handlers
// leave the work to QLineEdit.
LimitedEdit::LimitedEdit(QWidget* parent) : QLineEdit(parent) {}

void LimitedEdit::SetLimit(int maxChars)
{
    m_limit = maxChars < 0 ? 0 : maxChars;
}

qsizetype LimitedEdit::Room() const
{
    if (m_limit == 0)
        return text().size() + 1 + 0x7FFF;  // effectively unlimited
    // The selection is about to be replaced, so it does not count: limit 10, 8 characters with 3
    // selected, keeps 5 and leaves room for 5. A text set longer than the limit leaves 0, not a
    // negative number.
    const qsizetype kept = text().size() - selectedText().size();
    return m_limit > kept ? m_limit - kept : 0;
}

bool LimitedEdit::InsertLimited(QString text)
{
    // A single-line edit takes the first line of what is pasted.
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        text.truncate(lineEnd);
    const qsizetype room = Room();
    if (text.size() > room)
        text.truncate(room);
    // Also reached when the text began with a line break, since the cut above then left nothing.
    if (text.isEmpty()) {
        QApplication::beep();
        return false;
    }
    // Replaces the selection, as Room assumed.
    insert(text);
    return true;
}

void LimitedEdit::PasteLimited()
{
    if (isReadOnly())
        return;
    InsertLimited(QApplication::clipboard()->text(QClipboard::Clipboard));
}

void LimitedEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_limit > 0 && !isReadOnly()) {
        if (event->matches(QKeySequence::Paste)) {
            PasteLimited();
            event->accept();
            return;
        }
        const QString typed = event->text();
        // Backspace and the like carry no printable text, and Control or Meta marks a shortcut;
        // both go on to QLineEdit, so editing still works when the field is full.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) == 0;
        if (printable) {
            InsertLimited(typed);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LimitedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is limited; an event that merely updates the composition goes to
    // QLineEdit.
    if (m_limit > 0 && !event->commitString().isEmpty()) {
        InsertLimited(event->commitString());
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void LimitedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (m_limit > 0) {
        // The standard paste would bypass the limit; route it through ours.
        if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            // Drops the action's own paste connection first, or one click would paste twice, once
            // without the limit.
            paste->disconnect();
            connect(paste, &QAction::triggered, this, [this] { PasteLimited(); });
        }
    }
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LimitedEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The X11 selection paste on a middle click goes through the limit too.
    if (m_limit > 0 && event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly())
            InsertLimited(QApplication::clipboard()->text(QClipboard::Selection));
        // Accepted for a read-only field as well, so QLineEdit does not handle the click after us.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LimitedEdit::dropEvent(QDropEvent* event)
{
    if (m_limit > 0) {
        if (event->mimeData()->hasText()) {
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            // A drop adds at the caret and replaces nothing, so Room must count the whole text.
            deselect();
            InsertLimited(event->mimeData()->text());
        }
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

}  // namespace orvel::dialog::qt
