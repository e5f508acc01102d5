// SPDX-License-Identifier: MIT
#include "platform/dialog/list_box.h"

#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

namespace {

constexpr std::size_t kOneByOneLines = 8;

}  // namespace

void CListBox::Remember(const CString& text)
{
    ++m_folded[text.FoldedHash()];
}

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
        Remember(text);
        m_lines.push_back(std::move(text));
    }
}

int CListBox::GetCount() const
{
    return static_cast<int>(m_lines.size());
}

void CListBox::Forget(int index)
{
    const auto found = m_folded.find(m_lines[static_cast<std::size_t>(index)].FoldedHash());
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
    Remember(text);
    return index;
}

void CListBox::AddStrings(std::vector<CString> lines)
{
    WindowBackend* window = Window();
    if (window == nullptr)
        return;
    // A few lines cost less one by one than a pass over the whole mirror.
    if (lines.size() <= kOneByOneLines) {
        for (const CString& line : lines)
            AddString(line);
        return;
    }
    std::vector<Text> texts;
    texts.reserve(lines.size());
    for (const CString& line : lines)
        texts.push_back(line.Utf16());
    std::vector<int> places;
    window->ListAddMany(GetDlgCtrlID(), std::move(texts), &places);
    places.resize(lines.size(), LIST_ERROR);
    // The lines present before keep their order in the places left over.
    std::size_t total = m_lines.size();
    for (const int place : places)
        total += place != LIST_ERROR ? 1 : 0;
    std::vector<CString> placed(total);
    std::vector<bool> taken(total, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto place = static_cast<std::size_t>(places[i]);
        if (places[i] == LIST_ERROR || place >= total || taken[place])
            continue;
        Remember(lines[i]);
        placed[place] = std::move(lines[i]);
        taken[place] = true;
    }
    std::size_t old = 0;
    for (std::size_t place = 0; place < total && old < m_lines.size(); ++place)
        if (!taken[place])
            placed[place] = std::move(m_lines[old++]);
    m_lines = std::move(placed);
}

bool CListBox::ContainsLine(const CString& text) const
{
    return m_folded.contains(text.FoldedHash());
}

}  // namespace orvel::dialog
