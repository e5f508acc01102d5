// SPDX-License-Identifier: MIT
#include "list_box.h"

#include <algorithm>

#include <QListWidget>

namespace orvel::dialog {

QListWidget* CListBox::List() const
{
    return qobject_cast<QListWidget*>(GetWidget());
}

bool CListBox::Accepts(QWidget* widget) const
{
    return qobject_cast<QListWidget*>(widget) != nullptr;
}

void CListBox::OnAttached()
{
    m_lines.clear();
    m_index.clear();
    QListWidget* list = List();
    for (int i = 0; i < list->count(); ++i) {
        m_lines.append(list->item(i)->text());
        ++m_index[Key(m_lines.back())];
    }
}

int CListBox::GetCount() const
{
    return static_cast<int>(m_lines.size());
}

int CListBox::DeleteString(int index)
{
    QListWidget* list = List();
    if (list == nullptr || index < 0 || index >= GetCount())
        return LB_ERR;
    const QString key = Key(m_lines.at(index));
    if (--m_index[key] <= 0)
        m_index.remove(key);
    m_lines.removeAt(index);
    delete list->takeItem(index);
    return GetCount();
}

void CListBox::ResetContent()
{
    if (QListWidget* list = List())
        list->clear();
    m_lines.clear();
    m_index.clear();
}

int CListBox::GetCurSel() const
{
    const QListWidget* list = List();
    if (list == nullptr)
        return LB_ERR;
    const QListWidgetItem* current = list->currentItem();
    return current != nullptr && current->isSelected() ? list->row(current) : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    QListWidget* list = List();
    if (list == nullptr)
        return LB_ERR;
    if (index < 0 || index >= GetCount()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return LB_ERR;
    }
    list->setCurrentRow(index);
    return index;
}

int CListBox::GetText(int index, QString& text) const
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    text = m_lines.at(index);
    return static_cast<int>(text.size());
}

int CListBox::FindString(int start, const QString& prefix) const
{
    const int count = GetCount();
    if (count == 0)
        return LB_ERR;
    // From the line after start, around the top, ending with start itself.
    const int first = start < 0 ? 0 : (start + 1) % count;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (m_lines.at(index).startsWith(prefix, Qt::CaseInsensitive))
            return index;
    }
    return LB_ERR;
}

int CListBox::AddString(const QString& text)
{
    QListWidget* list = List();
    if (list == nullptr)
        return LB_ERR;
    const auto at = std::upper_bound(m_lines.cbegin(), m_lines.cend(), text, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const int index = static_cast<int>(at - m_lines.cbegin());
    m_lines.insert(index, text);
    ++m_index[Key(text)];
    list->insertItem(index, text);
    return index;
}

bool CListBox::ContainsLine(const QString& text) const
{
    return m_index.contains(Key(text));
}

}  // namespace orvel::dialog
