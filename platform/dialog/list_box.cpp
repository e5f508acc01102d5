// SPDX-License-Identifier: MIT
#include "platform/dialog/list_box.h"

#include <algorithm>
#include <iterator>

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

void CListBox::OnAttached()
{
    m_lines.clear();
    m_folded.clear();
    const WindowBackend* window = Window();
    const int count = window->ListCount(GetDlgCtrlID());
    for (int i = 0; i < count; ++i) {
        Text line;
        if (!window->ListGetText(GetDlgCtrlID(), i, &line))
            break;
        CString text(line);
        ++m_folded[text.Folded()];
        m_lines.push_back(std::move(text));
    }
}

int CListBox::GetCount() const
{
    return static_cast<int>(m_lines.size());
}

void CListBox::Forget(int index)
{
    const auto found = m_folded.find(m_lines[static_cast<std::size_t>(index)].Folded());
    if (found != m_folded.end() && --found->second <= 0)
        m_folded.erase(found);
    m_lines.erase(m_lines.begin() + index);
}

int CListBox::DeleteString(int index)
{
    WindowBackend* window = Window();
    if (window == nullptr || index < 0 || index >= GetCount())
        return LIST_ERROR;
    if (window->ListDelete(GetDlgCtrlID(), index) == LIST_ERROR)
        return LIST_ERROR;
    Forget(index);
    return GetCount();
}

void CListBox::ResetContent()
{
    if (WindowBackend* window = Window())
        window->ListReset(GetDlgCtrlID());
    m_lines.clear();
    m_folded.clear();
}

int CListBox::GetCurSel() const
{
    const WindowBackend* window = Window();
    return window != nullptr ? window->ListGetSelection(GetDlgCtrlID()) : LIST_ERROR;
}

int CListBox::SetCurSel(int index)
{
    WindowBackend* window = Window();
    return window != nullptr ? window->ListSetSelection(GetDlgCtrlID(), index) : LIST_ERROR;
}

int CListBox::GetText(int index, CString& text) const
{
    if (index < 0 || index >= GetCount())
        return LIST_ERROR;
    text = m_lines[static_cast<std::size_t>(index)];
    return text.GetLength();
}

int CListBox::FindString(int start, const CString& prefix) const
{
    const int count = GetCount();
    if (count == 0)
        return LIST_ERROR;
    // From the line after start, around the top, ending with start itself.
    const int first = start < 0 ? 0 : (start + 1) % count;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (m_lines[static_cast<std::size_t>(index)].StartsWithNoCase(prefix))
            return index;
    }
    return LIST_ERROR;
}

int CListBox::AddString(const CString& text)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return LIST_ERROR;
    const int index = window->ListAdd(GetDlgCtrlID(), text.Utf16());
    if (index < 0 || index > GetCount())
        return LIST_ERROR;
    m_lines.insert(m_lines.begin() + index, text);
    ++m_folded[text.Folded()];
    return index;
}

void CListBox::AddStrings(std::vector<CString> lines)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return;
    std::vector<CString> added;
    added.reserve(lines.size());
    for (CString& line : lines) {
        if (window->ListAdd(GetDlgCtrlID(), line.Utf16()) < 0)
            continue;
        ++m_folded[line.Folded()];
        added.push_back(std::move(line));
    }
    // The window's order: ascending ignoring case, an equal text after those
    // present and after those added before it.
    const auto before = [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; };
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<CString> merged;
    merged.reserve(m_lines.size() + added.size());
    std::merge(std::make_move_iterator(m_lines.begin()), std::make_move_iterator(m_lines.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               before);
    m_lines = std::move(merged);
}

bool CListBox::ContainsLine(const CString& text) const
{
    return m_folded.contains(text.Folded());
}

}  // namespace orvel::dialog
