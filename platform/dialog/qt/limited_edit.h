// SPDX-License-Identifier: MIT
// A single-line edit whose length limit holds the operator to it (typing,
// pasting, dropping) but never cuts a text the program sets. QLineEdit's own
// maximum length would cut both.
#pragma once

#include <QLineEdit>

namespace orvel::dialog::qt {

class LimitedEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit LimitedEdit(QWidget* parent = nullptr);

    /// 0 means no limit of ours.
    void SetLimit(int maxChars);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    /// Characters the operator may still add in place of the selection.
    qsizetype Room() const;
    /// Inserts as much of text as fits; false when nothing fitted.
    bool InsertLimited(QString text);
    void PasteLimited();

    int m_limit = 0;
};

}  // namespace orvel::dialog::qt
