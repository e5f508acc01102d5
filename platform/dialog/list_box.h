// SPDX-License-Identifier: MIT
// The sorted, case-insensitive list box. Beside the lines it keeps a hash set
// of their case-folded texts, so exact lookups cost O(1) however long the
// list grows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "control.h"

class QListWidget;

namespace orvel::dialog {

inline constexpr int LB_ERR = -1;

class CListBox : public CControl {
public:
    int GetCount() const;
    /// Removes the line; returns the number of lines left, or LB_ERR.
    int DeleteString(int index);
    void ResetContent();
    /// Selected line or LB_ERR.
    int GetCurSel() const;
    int SetCurSel(int index);
    /// Copies the line into text; returns its length or LB_ERR (text untouched).
    int GetText(int index, QString& text) const;
    /// Every line, in list order.
    const QStringList& Lines() const
    {
        return m_lines;
    }
    /// First line from the one after start on, wrapping to the top and ending
    /// with start itself, that begins with prefix ignoring case; LB_ERR if none.
    /// start -1 searches from the top.
    int FindString(int start, const QString& prefix) const;
    /// Inserts at the sorted place (ascending, case-insensitive; equal texts
    /// after the ones present); returns the index.
    int AddString(const QString& text);
    /// Whether a line equals text ignoring case, in O(1).
    bool ContainsLine(const QString& text) const;

protected:
    bool Accepts(QWidget* widget) const override;
    void OnAttached() override;

private:
    QListWidget* List() const;
    static QString Key(const QString& text)
    {
        return text.toCaseFolded();
    }

    QStringList m_lines;          // mirror of the control's lines, in order
    QHash<QString, int> m_index;  // folded text -> how many lines carry it
};

}  // namespace orvel::dialog
