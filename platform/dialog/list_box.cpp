// SPDX-License-Identifier: MIT
#include "platform/dialog/list_box.h"

#include <string>
#include <utility>

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

void CListBox::Remember(const CString& text)
{
    ++m_folded[text.FoldedHash()];
}

void CListBox::Forget(const CString& text)
{
    const auto found = m_folded.find(text.FoldedHash());
    if (found != m_folded.end() && --found->second <= 0)
        m_folded.erase(found);
}

void CListBox::OnAttached()
{
    m_folded.clear();
    for (const CString& line : Lines())
        Remember(line);
}

int CListBox::GetCount() const
{
    const WindowBackend* window = Window();
    const int count = window != nullptr ? window->ListCount(GetDlgCtrlID()) : 0;
    return count < 0 ? 0 : count;
}

int CListBox::DeleteString(int index)
{
    WindowBackend* window = Window();
    CString line;
    if (window == nullptr || GetText(index, line) == LIST_ERROR)
        return LIST_ERROR;
    const int left = window->ListDelete(GetDlgCtrlID(), index);
    if (left == LIST_ERROR)
        return LIST_ERROR;
    Forget(line);
    return left;
}

void CListBox::ResetContent()
{
    if (WindowBackend* window = Window())
        window->ListReset(GetDlgCtrlID());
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
    const WindowBackend* window = Window();
    std::u16string line;
    if (window == nullptr || index < 0 || !window->ListGetText(GetDlgCtrlID(), index, &line))
        return LIST_ERROR;
    text = CString(std::move(line));
    return text.GetLength();
}

std::vector<CString> CListBox::Lines() const
{
    std::vector<CString> lines;
    const int count = GetCount();
    lines.reserve(static_cast<std::size_t>(count));
    CString line;
    for (int i = 0; i < count && GetText(i, line) != LIST_ERROR; ++i)
        lines.push_back(line);
    return lines;
}

int CListBox::FindString(int start, const CString& prefix) const
{
    const int count = GetCount();
    if (count == 0)
        return LIST_ERROR;
    // From the line after start, around the top, ending with start itself.
    const int first = start < 0 ? 0 : (start + 1) % count;
    CString line;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (GetText(index, line) != LIST_ERROR && line.StartsWithNoCase(prefix))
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
    if (index < 0)
        return LIST_ERROR;
    Remember(text);
    return index;
}

void CListBox::AddStrings(const std::vector<CString>& lines)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return;
    std::vector<std::u16string> texts;
    texts.reserve(lines.size());
    for (const CString& line : lines)
        texts.push_back(line.Utf16());
    const int before = GetCount();
    window->ListAddMany(GetDlgCtrlID(), std::move(texts));
    // A window that took fewer than all is read back whole, so the count
    // never disagrees with what it shows.
    if (GetCount() != before + static_cast<int>(lines.size())) {
        OnAttached();
        return;
    }
    for (const CString& line : lines)
        Remember(line);
}

bool CListBox::ContainsLine(const CString& text) const
{
    return m_folded.contains(text.FoldedHash());
}

}  // namespace orvel::dialog
